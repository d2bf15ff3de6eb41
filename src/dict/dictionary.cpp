#include "dict/dictionary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "common/settings.h"
#include "common/starting_state.h"
#include "common/strings.h"
#include "engine/conversation.h"
#include "platform/console.h"
#include "platform/dos_files.h"

std::vector<char> dict_keys;
std::vector<char*> dict_key_ptrs;
int32_t dict_count{};
char dict_key[7]{};
char dict_record[74]{};
int32_t dict_pos{};
int16_t dict_dirty{};

namespace {

const char* const RECORD_FILE = "kestrim.dat";
const char* const INDEX_FILE_NEW = "kestrim.ind";  // the spelling a new index file gets

// The index is loaded and saved under one name, so that on a system that
// tells case apart both always reach the same file.
std::string index_file_name() { return std::string(prog_name) + ".ind"; }

// The records always come from the file that goes with the index: brought
// over beside a dictionary of another spelling, KESTRIM.IND reads its
// translations from KESTRIM.DAT, never from kestrim.dat.
std::string record_file_name() {
  return dos_resolve_paired(RECORD_FILE, dos_resolve(index_file_name().c_str()));
}

// Translations stored while their record could not be written (a full
// disk, a file made read-only), by record number. They are what a look-up
// shows, and every save writes them before the index that names their words,
// so no word is ever saved with a record shorter or emptier than the one the
// user kept.
std::map<int32_t, std::string> unwritten_records;

// Whether the user has been told, this run, that the index takes no more words.
bool told_index_full = false;

void report_not_written(const std::string& path) {
  dos_printf("FILE %s not found\n", path.c_str());
}

// Points every entry of dict_key_ptrs at its place in dict_keys; the places
// run up to the end of the storage, past the last key.
void point_keys() {
  size_t places = dict_keys.size() / DICT_KEY_LEN;
  dict_key_ptrs.resize(places);
  for (size_t i = 0; i < places; ++i) dict_key_ptrs[i] = dict_keys.data() + DICT_KEY_LEN * i;
}

// Makes room for key number pos, with another hundred spare places beyond it.
void make_room_for_key(int32_t pos) {
  size_t needed = size_t(pos) + 1;
  if (dict_key_ptrs.size() >= needed) return;
  dict_keys.resize((needed + DICT_SPARE_KEYS) * DICT_KEY_LEN, ' ');
  point_keys();
}

// Opens an existing file for reading and writing, or creates it when it is
// not there at all, so a word the user stores is never dropped for want of
// the file. An existing file that cannot be opened is left alone; a link to
// a file not made yet makes it where the link leads.
FILE* open_for_update(const std::string& path, const char* new_name) {
  FILE* f = dos_fopen_as_named(path, "r+b");
  if (f != nullptr || errno != ENOENT) return f;
  return dos_exists(path.c_str()) ? dos_fopen_as_named(path, "w+b") : dos_create_fresh(new_name);
}

// Writes one record at its place in the record file; false when it is not
// all there on disk.
bool write_record(int32_t pos, const char* record) {
  FILE* f = open_for_update(record_file_name(), RECORD_FILE);
  if (!f) return false;
  bool ok = std::fseek(f, long(DICT_RECORD_LEN) * pos, SEEK_SET) == 0 &&
            std::fwrite(record, 1, DICT_RECORD_LEN, f) == size_t(DICT_RECORD_LEN);
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

void load_dictionary() {
  load_dictionary_index();
  load_char_table();
}

void load_dictionary_index() {
  dict_keys.clear();
  dict_key_ptrs.clear();
  dict_count = 0;

  size_t length = 0;
  const std::string name = index_file_name();
  if (FILE* f = dos_fopen(name.c_str(), "rb")) {
    long l = dos_file_length(f);
    if (l > DICT_INDEX_MAX_BYTES) {
      // The rest stays in the file as it is: the index is rewritten in place
      // and never cut, so nothing of it is lost.
      dos_printf("FILE %s: only the first %d words are read; the rest is left as it is\n",
                 dos_resolve(name.c_str()).c_str(), DICT_INDEX_MAX_KEYS);
      l = DICT_INDEX_MAX_BYTES;
    }
    if (l > 0) {
      dict_keys.resize(size_t(l) + DICT_SPARE_KEYS * DICT_KEY_LEN, ' ');
      length = std::fread(dict_keys.data(), 1, size_t(l), f);
    }
    std::fclose(f);
  }
  // Only bytes actually read make keys; a trailing part key belongs to none.
  if (dict_keys.empty()) dict_keys.assign(DICT_SPARE_KEYS * DICT_KEY_LEN, ' ');
  dict_count = int32_t(length / DICT_KEY_LEN);
  point_keys();
  // The records are named now, while the text screen still shows it, when
  // more than one spelling of them is there.
  record_file_name();
}

void dict_lookup(char* text) {
  if (dict_key[0] == '\0') {
    text[0] = '\0';
    return;
  }
  size_t n = std::strlen(dict_key);
  std::memset(dict_key + n, ' ', DICT_KEY_LEN - n);
  dict_key[DICT_KEY_LEN] = '\0';

  int32_t i = 0;
  while (i < dict_count && std::memcmp(dict_key_ptrs[size_t(i)], dict_key, DICT_KEY_LEN) != 0) ++i;
  dict_pos = i;
  if (i == dict_count) {
    text[0] = '\0';
    return;
  }

  // What cannot be read of the record reads as blanks: a record missing from
  // the file must never show the text of the word looked up before.
  size_t got = 0;
  if (const auto kept = unwritten_records.find(i); kept != unwritten_records.end()) {
    std::memcpy(dict_record, kept->second.data(), DICT_RECORD_LEN);
    got = DICT_RECORD_LEN;
  } else if (FILE* f = dos_fopen_as_named(record_file_name(), "rb")) {
    if (std::fseek(f, long(DICT_RECORD_LEN) * i, SEEK_SET) == 0)
      got = std::fread(dict_record, 1, DICT_RECORD_LEN, f);
    std::fclose(f);
  }
  std::memset(dict_record + got, ' ', DICT_RECORD_LEN - got);
  dict_record[DICT_RECORD_LEN] = '\0';

  std::strcpy(text, dict_record);
  trim_right(text);
}

void dict_store(const char* text) {
  // An index read only up to the most words KESTRIM takes has no room for
  // another: its place holds a word of the file past that part, which must
  // neither be overwritten nor have its translation replaced.
  if (dict_pos >= dict_count && dict_count >= DICT_INDEX_MAX_KEYS) {
    if (!told_index_full) {
      told_index_full = true;
      dos_printf("FILE %s holds the most words KESTRIM takes (%d); no new word is stored\n",
                 dos_resolve(index_file_name().c_str()).c_str(), DICT_INDEX_MAX_KEYS);
    }
    return;
  }
  dict_dirty = 1;

  size_t n = std::strlen(text);
  if (n > DICT_RECORD_LEN) n = DICT_RECORD_LEN;  // a record holds 73 characters
  std::memcpy(dict_record, text, n);
  std::memset(dict_record + n, ' ', DICT_RECORD_LEN - n);
  dict_record[DICT_RECORD_LEN] = '\0';

  if (write_record(dict_pos, dict_record)) {
    unwritten_records.erase(dict_pos);
  } else {
    unwritten_records[dict_pos].assign(dict_record, DICT_RECORD_LEN);
    report_not_written(record_file_name());
  }

  if (dict_pos >= dict_count) {
    make_room_for_key(dict_pos);
    std::memcpy(dict_key_ptrs[size_t(dict_pos)], dict_key, DICT_KEY_LEN);
    dict_count = dict_pos + 1;
  }
}

bool save_dictionary_index() {
  // The records first: an index naming a word whose record is not on disk
  // would give it an empty translation at the next start.
  for (auto kept = unwritten_records.begin(); kept != unwritten_records.end();) {
    if (!write_record(kept->first, kept->second.data())) {
      report_not_written(record_file_name());
      return false;
    }
    kept = unwritten_records.erase(kept);
  }
  std::string name = index_file_name();
  bool written = false;
  if (FILE* f = open_for_update(dos_resolve(name.c_str()), INDEX_FILE_NEW)) {
    size_t length = size_t(dict_count) * DICT_KEY_LEN;
    // An empty dictionary may have no key storage at all: nothing to write.
    written = length == 0 || std::fwrite(dict_keys.data(), 1, length, f) == length;
    written = (std::fclose(f) == 0) && written;
  }
  // The new words stay in memory when the index could not be written, and
  // the next save tries again; reloading now would forget them.
  if (!written) {
    report_not_written(dos_resolve(name.c_str()));
    return false;
  }
  dict_key_ptrs.clear();
  dict_keys.clear();
  load_dictionary_index();
  dict_dirty = 0;
  return true;
}

void reset_dictionary_state() {
  dict_keys.clear();
  dict_key_ptrs.clear();
  dict_count = 0;
  std::memset(dict_key, 0, sizeof dict_key);
  std::memset(dict_record, 0, sizeof dict_record);
  dict_pos = 0;
  dict_dirty = 0;
  unwritten_records.clear();
  told_index_full = false;
}

namespace {
const StartingState dictionary_start(reset_dictionary_state);
}  // namespace
