// helpc: compiles the readable help source into help.hlp.
//
//   helpc SOURCE OUTPUT
//
// Source:
//   # ...            a comment line (only where the line starts with #)
//   @NAME            opens the topic NAME (1..18 characters, no blanks, no @)
//   any other line   the next text line of the topic; at most 17 per topic,
//                    fewer are filled up with empty lines
// Markup inside text lines:
//   {blue} {black} {white} {grey} {lightgreen} {green}
//                    drawing colour from here on; each also ends {shadow}
//   {shadow}         grey text with a dark shadow from here on
//   {tab}            a tab (a tab character works as well)
//   [N|label]        a reference box N character cells wide, N = 3, 5, 8 or 20,
//                    around label; the n-th box of a page leads to the topic
//                    named after the page with the letter "A" + n appended.
//                    A cell is as wide as a blank on the page; the label, as
//                    wide in pixels as the viewer draws it, must fit the box
//   \{ \[ \] \\ \#   the character itself
// The first text line of a page is its title, drawn larger.
//
// help.hlp cannot hold more than 80 topics, a name over 18 characters, a text
// line over 100 bytes or an "@" in the text; such a source is refused with
// every fault named by line and topic, and OUTPUT is left untouched.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "help/help_format.h"
#include "platform/bgi.h"
#include "ui/draw.h"

namespace {

constexpr size_t MAX_TOPICS = HELP_MAX_TOPICS;
constexpr size_t MAX_NAME = HELP_NAME_MAX;
constexpr size_t MAX_LINE = HELP_LINE_MAX;
constexpr size_t LINES_PER_TOPIC = HELP_LINES;

// Pixels across a box's label and across the box itself, in the text style
// the viewer draws that line in: the title's on the first line, the page's on
// the others. The label is drawn character by character, a tab as four blanks.
int label_pixels(const std::string& label, bool title_line) {
  set_text_style(title_line ? 4 : 1);
  int width = 0;
  for (char c : label) {
    const char one[2] = {c, '\0'};
    width += textwidth(c == '\t' ? "    " : one);
  }
  return width;
}

int box_pixels(size_t cells, bool title_line) {
  set_text_style(title_line ? 4 : 1);
  return static_cast<int>(cells) * textwidth(" ");
}

struct Topic {
  std::string name;
  int line_number;  // of the @NAME line
  std::vector<std::string> lines;
};

struct Compiler {
  std::string source_name;
  std::vector<std::string> errors;
  std::vector<Topic> topics;

  void error(int line, const std::string& topic, const std::string& message) {
    std::ostringstream s;
    s << source_name << ":" << line << ": ";
    if (!topic.empty()) s << "topic " << topic << ": ";
    s << message;
    errors.push_back(s.str());
  }

  // The bytes of one text line, or the faults found in it.
  std::string compile_text(const std::string& text, int line, const std::string& topic,
                           bool title_line) {
    static const std::map<std::string, unsigned char> codes = {
        {"blue", HELP_BLUE},
        {"black", HELP_BLACK},
        {"white", HELP_WHITE},
        {"grey", HELP_GREY},
        {"lightgreen", HELP_LIGHT_GREEN},
        {"green", HELP_GREEN},
        {"shadow", HELP_SHADOW},
        {"tab", HELP_TAB},
    };
    static const std::map<std::string, unsigned char> boxes = {
        {"3", HELP_BOX_3}, {"5", HELP_BOX_5}, {"8", HELP_BOX_8}, {"20", HELP_BOX_20}};
    std::string out;
    bool in_box = false;
    size_t box_cells = 0;
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
        if (in_box) label += text[i];
        continue;
      }
      if (c == '{') {
        const size_t end = text.find('}', i);
        const std::string word = end == std::string::npos ? "" : text.substr(i + 1, end - i - 1);
        const auto code = codes.find(word);
        if (code == codes.end()) {
          error(line, topic, "unknown markup {" + word + "}");
          return out;
        }
        out += static_cast<char>(code->second);
        i = end;
        continue;
      }
      if (c == '[') {
        const size_t bar = text.find('|', i);
        const std::string cells = bar == std::string::npos ? "" : text.substr(i + 1, bar - i - 1);
        const auto box = boxes.find(cells);
        if (box == boxes.end()) {
          error(line, topic, "a reference box is written [3|...], [5|...], [8|...] or [20|...]");
          return out;
        }
        if (in_box) {
          error(line, topic, "a reference box inside a reference box");
          return out;
        }
        out += static_cast<char>(box->second);
        in_box = true;
        box_cells = std::stoul(cells);
        label.clear();
        i = bar;
        continue;
      }
      if (c == ']' && in_box) {
        const int wide = label_pixels(label, title_line), room = box_pixels(box_cells, title_line);
        if (wide > room)
          error(line, topic,
                "the label is " + std::to_string(wide) + " pixels wide, its box of " +
                    std::to_string(box_cells) + " cells " + std::to_string(room));
        in_box = false;
        continue;
      }
      if (c == HELP_TOPIC_MARKER) {
        error(line, topic, "\"@\" cannot stand in the text: it marks the start of a topic");
        return out;
      }
      if (c != '\t' && (c < 32 || c > 126)) {
        error(line, topic, "only plain ASCII characters and tabs can stand in the text");
        return out;
      }
      out += static_cast<char>(c);
      if (in_box) label += static_cast<char>(c);
    }
    if (in_box) error(line, topic, "a reference box is not closed with ]");
    // The viewer never stores trailing blanks and tabs.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    if (out.size() > MAX_LINE)
      error(line, topic,
            "line of " + std::to_string(out.size()) + " bytes, at most " +
                std::to_string(MAX_LINE) + " fit");
    return out;
  }

  void read(std::istream& in) {
    std::string text;
    int line = 0;
    std::vector<int> blank_run;  // empty lines not yet known to be inside the topic
    while (std::getline(in, text)) {
      ++line;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (!text.empty() && text[0] == '#') continue;
      if (!text.empty() && text[0] == '@') {
        open_topic(text.substr(1), line);
        blank_run.clear();
        continue;
      }
      if (topics.empty()) {
        if (text.find_first_not_of(" \t") != std::string::npos)
          error(line, "", "text before the first topic (a topic starts with @NAME)");
        continue;
      }
      Topic& topic = topics.back();
      // Empty lines at the end of a topic only separate it from the next one.
      if (text.find_first_not_of(" \t") == std::string::npos) {
        blank_run.push_back(line);
        continue;
      }
      for (size_t b = 0; b < blank_run.size(); ++b) add_line(topic, "", blank_run[b]);
      blank_run.clear();
      add_line(topic, compile_text(text, line, topic.name, topic.lines.empty()), line);
    }
    if (topics.size() > MAX_TOPICS)
      error(topics[MAX_TOPICS].line_number, topics[MAX_TOPICS].name,
            "help.hlp holds at most " + std::to_string(MAX_TOPICS) + " topics, this is the " +
                std::to_string(MAX_TOPICS + 1) + "st of " + std::to_string(topics.size()));
  }

  void add_line(Topic& topic, const std::string& bytes, int line) {
    if (topic.lines.size() == LINES_PER_TOPIC)
      error(line, topic.name, "more than " + std::to_string(LINES_PER_TOPIC) + " lines");
    topic.lines.push_back(bytes);
  }

  void open_topic(const std::string& name, int line) {
    if (name.empty()) error(line, "", "a topic needs a name after @");
    if (name.size() > MAX_NAME)
      error(line, name,
            "name of " + std::to_string(name.size()) + " characters, at most " +
                std::to_string(MAX_NAME) + " fit");
    for (unsigned char c : name) {
      if (c <= 32 || c > 126 || c == HELP_TOPIC_MARKER) {
        error(line, name, "a name holds no blanks, no \"@\" and only plain ASCII characters");
        break;
      }
    }
    for (const Topic& earlier : topics) {
      if (earlier.name == name) {
        error(line, name,
              "a second topic of this name (the first is on line " +
                  std::to_string(earlier.line_number) + ")");
      } else if (!name.empty() && earlier.name.compare(0, name.size(), name) == 0) {
        // The viewer takes the first topic whose name begins with the one asked for.
        error(line, name,
              "never shown: the earlier topic " + earlier.name + " on line " +
                  std::to_string(earlier.line_number) + " answers for it");
      }
    }
    topics.push_back(Topic{name, line, {}});
  }

  std::string output() const {
    std::string out;
    for (const Topic& topic : topics) {
      out += static_cast<char>(HELP_TOPIC_MARKER) + topic.name + "\r\n";
      for (size_t i = 0; i < LINES_PER_TOPIC; ++i)
        out += (i < topic.lines.size() ? topic.lines[i] : std::string()) + "\r\n";
    }
    return out;
  }
};

bool write_whole(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: helpc SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "helpc: cannot read %s\n", argv[1]);
    return 1;
  }
  Compiler compiler;
  compiler.source_name = argv[1];
  compiler.read(in);
  if (compiler.topics.empty() && compiler.errors.empty())
    compiler.error(1, "", "no topic in the source");
  if (!compiler.errors.empty()) {
    for (const std::string& e : compiler.errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "helpc: %s not written\n", argv[2]);
    return 1;
  }
  if (!write_whole(argv[2], compiler.output())) {
    std::fprintf(stderr, "helpc: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
