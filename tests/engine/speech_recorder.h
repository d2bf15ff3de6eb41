// A speech command `read` of the test's own, put first on PATH: every run
// leaves a record of the arguments it was given, byte for byte, and the
// command writes it only as it ends, so a record that is there when the
// program goes on shows that the program waited.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class SpeechRecorder {
 public:
  // Makes dir/bin/read and dir/said; dir must exist.
  explicit SpeechRecorder(const std::string& dir) : bin_(dir + "/bin"), records_(dir + "/said") {
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(records_);
    const std::string script = bin_ + "/read";
    std::ofstream out(script, std::ios::trunc);
    out << "#!/bin/sh\n"
           "n=$(ls '"
        << records_
        << "' | wc -l)\n"
           "printf '%s' \"$1\" > '"
        << records_ << "'/$(printf '%04d' \"$n\").$#\n";
    out.close();
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", (bin_ + ":" + old_path_).c_str(), 1);
  }
  ~SpeechRecorder() { setenv("PATH", old_path_.c_str(), 1); }
  SpeechRecorder(const SpeechRecorder&) = delete;
  SpeechRecorder& operator=(const SpeechRecorder&) = delete;

  // The argument of every run, in order. A run that was not given exactly one
  // argument shows as "<N arguments>".
  std::vector<std::string> said() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(records_)) {
      files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& file : files) {
      if (file.extension() != ".1") {
        out.push_back("<" + file.extension().string().substr(1) + " arguments>");
        continue;
      }
      std::ifstream in(file, std::ios::binary);
      out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
  }

 private:
  std::string bin_, records_, old_path_;
};
