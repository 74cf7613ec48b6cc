// @file UserData: the progress store and its crash-safe file writing.
#include "foundation/UserData.h"

#include "engine/core/Audio.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Geometry.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The string is allocated once and not destroyed, so it can still be used while other static
// objects are being torn down.
std::string& defaultFolder()
{
  static std::string* folder = new std::string();
  return *folder;
}

// One UTF-8 code point from `s` at `i`; false for a malformed sequence.
bool decodeUtf8(const std::string& s, size_t& i, char32_t& out)
{
  // The lead byte gives the sequence length and the first payload bits; each following byte adds
  // six more. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 is 0xE9.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra;
  if (b0 < 0x80) {
    out = b0;
    extra = 0;
  } else if ((b0 & 0xE0) == 0xC0) {
    out = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    out = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    out = b0 & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The last continuation byte sits at i + extra, so that index must lie inside the string before
  // the loop reads it.
  if (extra > 0 && i + extra >= s.size())
    return false;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80)
      return false;
    out = (out << 6) | (b & 0x3F);
  }
  // The index moves only on success; after a false result it still points at the lead byte.
  i += extra + 1;
  return true;
}

// These are the NameStartChar ranges of XML 1.0. The gaps at 0xD7 and 0xF7 leave out the
// multiplication and division signs.
bool isNameStartChar(char32_t c)
{
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-' and '.' are accepted only here, so "level_1" is a valid name and "1level" is not.
bool isNameChar(char32_t c)
{
  return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// write() may take only part of the data, so the loop continues from the bytes already done and
// retries after an interrupting signal. On failure errno is left for the caller to report.
bool writeAll(int fd, const std::string& content)
{
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Flushes the directory entry, without which a finished rename could be lost in a power cut. It is
// best effort: a folder that cannot be opened or synced does not fail the save.
void syncFolder(const std::string& folder)
{
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

// A fresh, unused name beside `path` (the file is created by mkstemp and removed again).
std::string uniqueNameBeside(const std::string& path, int* keepFd)
{
  // The name stays in the same folder so that a later rename does not cross file systems, and it
  // begins with the prefix that UserData::open() sweeps up. mkstemp replaces the X characters in
  // place.
  std::string name = path + ".tmpXXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    return {};
  if (keepFd) {
    *keepFd = fd;
  } else {
    ::close(fd);
    ::unlink(name.c_str());
  }
  return name;
}

// Of these results only broken comes with a reason text, and only ok leaves content in the
// document.
enum class ReadResult { ok, missing, empty, folder, broken };

// The store's only shape: one "root" element whose children are keys without elements of their own.
// Anything else either came from elsewhere or was damaged, and deep nesting in particular would make
// every later save cost time and memory quadratic in the depth.
bool checkShape(const pugi::xml_document& doc, std::string& why)
{
  // Only elements are counted, so a declaration or a comment beside the root does no harm.
  int tops = 0;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    tops += n.type() == pugi::node_element;
  if (tops != 1 || std::string(doc.document_element().name()) != "root") {
    why = tops > 1 ? "expected one top element \"root\", found " + std::to_string(tops)
                   : std::string("expected the element \"root\"");
    return false;
  }
  for (pugi::xml_node key = doc.document_element().first_child(); key; key = key.next_sibling())
    for (pugi::xml_node inner = key.first_child(); inner; inner = inner.next_sibling())
      if (inner.type() == pugi::node_element) {
        why = std::string("/root/") + key.name() + ": expected a key without inner elements, found <" +
              inner.name() + ">";
        return false;
      }
  return true;
}

// Any result but ok leaves an empty document as long as an empty one was passed in, which lets
// open() reuse the same document for the backup.
ReadResult readStore(const std::string& path, pugi::xml_document& doc, std::string& why)
{
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return ReadResult::folder;
  // Also covers a path whose status cannot be read, because the error code overload returns false
  // in that case.
  if (!fs::is_regular_file(path, ec))
    return ReadResult::missing;
  const auto size = fs::file_size(path, ec);
  if (size == 0 && !ec)
    return ReadResult::empty;
  // Checked before parsing, so an oversized file is not loaded into memory. If the size could not
  // be read, both size tests are skipped and load_file decides.
  if (!ec && size > UserData::kMaxFileBytes) {
    why = std::to_string(size) + " bytes, more than the " + std::to_string(UserData::kMaxFileBytes) +
          " a store may hold";
    return ReadResult::broken;
  }
  const auto result = doc.load_file(path.c_str());
  if (!result) {
    why = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    doc.reset();
    return ReadResult::broken;
  }
  if (!checkShape(doc, why)) {
    doc.reset();
    return ReadResult::broken;
  }
  return ReadResult::ok;
}

const char* describe(ReadResult r)
{
  switch (r) {
  case ReadResult::ok: return "read";
  case ReadResult::missing: return "missing";
  case ReadResult::empty: return "empty";
  case ReadResult::folder: return "a folder, not a file";
  case ReadResult::broken: return "not a progress store";
  }
  return "";
}

// Earlier set-aside files move one number up ("<name>.bad" -> ".bad.1" -> ...), the oldest is dropped.
void rotateBadFiles(const std::string& bad)
{
  // Works from the highest number down so that no rename overwrites a file still to be moved. With
  // three kept files, ".bad.2" is deleted, ".bad.1" becomes ".bad.2" and ".bad" becomes ".bad.1",
  // leaving ".bad" free. Renames of numbers that do not exist fail and are ignored.
  const auto numbered = [&](int n) { return n == 0 ? bad : bad + "." + std::to_string(n); };
  ::unlink(numbered(UserData::kKeptBadFiles - 1).c_str());
  for (int n = UserData::kKeptBadFiles - 2; n >= 0; --n)
    ::rename(numbered(n).c_str(), numbered(n + 1).c_str());
}

} // namespace

// Decodes whole code points instead of testing bytes, so non-Latin names pass; an empty name or
// malformed UTF-8 is refused.
bool isXmlElementName(const std::string& name)
{
  if (name.empty())
    return false;
  size_t i = 0;
  bool first = true;
  while (i < name.size()) {
    char32_t c;
    if (!decodeUtf8(name, i, c))
      return false;
    if (first ? !isNameStartChar(c) : !isNameChar(c))
      return false;
    first = false;
  }
  return true;
}

// Takes effect at the next construction or resetShared(); an existing store keeps its folder until
// then.
void UserData::setDefaultFolder(const std::string& folder)
{
  defaultFolder() = folder;
}

void UserData::resetShared()
{
  // With no instance yet there is nothing to reset, since the constructor reads the default folder
  // itself.
  if (!isCreated())
    return;
  UserData& data = shared();
  data.folder_ = defaultFolder().empty() ? eng::FileUtils::getInstance().getWritablePath() : defaultFolder();
  if (!data.folder_.empty() && data.folder_.back() != '/')
    data.folder_ += '/';
  data.path_ = data.folder_ + kFileName;
  data.lastSaveFailed_ = false;
  data.saveFailureShown_ = false;
  data.activeSlot_ = -1;
  // Empty and in memory: what an earlier user left on disk there is not read (nor logged), and the file
  // there is not taken for good data that a save could make the backup.
  data.doc_.reset();
  data.loadedFrom_.clear();
  // With this false, the next save moves a non-empty file found at the path to the ".bad" name and
  // does not make it the backup.
  data.mainIsGood_ = false;
}

UserData::UserData()
    : UserData(defaultFolder().empty() ? eng::FileUtils::getInstance().getWritablePath() : defaultFolder())
{
}

// The trailing slash is added because paths are formed by plain concatenation: "saves" becomes
// "saves/". An empty folder stays empty and means the current directory.
UserData::UserData(std::string folder) : folder_(std::move(folder))
{
  if (!folder_.empty() && folder_.back() != '/')
    folder_ += '/';
  path_ = folder_ + kFileName;
  open();
}

// Tries the main file, then the backup, and otherwise leaves the document empty so the game can
// start. mainIsGood_ becomes true only when the main file itself was read. After loading from the
// backup it stays false, so the next save does not overwrite that backup with the damaged main
// file. Unsaved changes in memory are dropped.
void UserData::open()
{
  // Temporary files of saves that were cut short by a kill.
  std::error_code ec;
  const std::string prefix = std::string(kFileName) + ".tmp";
  // A file that cannot be removed does not end the sweep, because increment() sets the error code
  // anew before the condition is tested.
  for (fs::directory_iterator it(folder_.empty() ? "." : folder_, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0)
      fs::remove(it->path(), ec);
  }

  doc_.reset();
  loadedFrom_.clear();
  mainIsGood_ = false;
  std::string why;
  const ReadResult main = readStore(path_, doc_, why);
  if (main == ReadResult::ok) {
    mainIsGood_ = true;
    loadedFrom_ = path_;
    eng::log("progress store: loaded %s", path_.c_str());
    return;
  }
  const std::string backup = path_ + kBackupSuffix;
  std::string backupWhy;
  const ReadResult bak = readStore(backup, doc_, backupWhy);
  // Only when both files are missing is this a normal first start; a missing main file beside an
  // existing backup is reported as a warning below.
  if (main == ReadResult::missing && bak == ReadResult::missing) {
    eng::log("progress store: %s: no progress yet; starting fresh", path_.c_str());
    return;
  }
  if (main == ReadResult::broken)
    eng::logLevel(eng::LogLevel::Warning, "%s: /: expected an XML document (%s)", path_.c_str(), why.c_str());
  else
    eng::logLevel(eng::LogLevel::Warning, "%s: /: the store is %s", path_.c_str(), describe(main));
  if (bak == ReadResult::ok) {
    loadedFrom_ = backup;
    eng::logLevel(eng::LogLevel::Warning, "progress store: using the backup %s", backup.c_str());
    return;
  }
  eng::logLevel(eng::LogLevel::Warning, "progress store: backup %s is %s%s%s; starting with empty progress",
                backup.c_str(), describe(bak), backupWhy.empty() ? "" : ": ", backupWhy.c_str());
}

namespace {

bool sameAsFile(const std::string& path, const std::string& content)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  // The buffer is one byte longer than the content, so a longer file shows up in the count: for
  // 100 bytes of content, a 120-byte file yields 101 and is rejected without reading the rest.
  std::string text(content.size() + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<std::size_t>(in.gcount()) == content.size() &&
         std::equal(content.begin(), content.end(), text.begin());
}

} // namespace

// Wraps saveChecked() with what the player sees: one message box for a run of failures, and a
// success arms it again. lastSaveFailed_ follows the latest attempt.
bool UserData::save()
{
  const bool ok = saveChecked();
  if (!ok && !saveFailureShown_) {
    // Once per run of failed saves: each later change would otherwise stop the player with the same box.
    saveFailureShown_ = true;
    // Before the language packs are read (or without them) the player still gets a sentence.
    const auto text = [](const char* key, const char* english) {
      // An empty result or the key itself counts as an untranslated text and is replaced by the
      // English sentence.
      std::string t = Language::string(key);
      return t.empty() || t == key ? std::string(english) : t;
    };
    eng::messageBox(text("savefailed_text", "Your progress could not be saved."),
                    text("savefailed_title", "Progress not saved"));
  }
  if (ok)
    saveFailureShown_ = false;
  lastSaveFailed_ = !ok;
  return ok;
}

// All checks run on the document and on text in memory, so a refusal here leaves the files on disk
// as they were. Only writeFile() touches them.
bool UserData::saveChecked()
{
  // An empty document would be written as a file with no element, which does not read back.
  root();
  std::string why;
  if (!checkShape(doc_, why)) {
    eng::logLevel(eng::LogLevel::Error, "progress store: %s: not saved: %s", path_.c_str(), why.c_str());
    return false;
  }
  // One key a line, written without indentation depth: the shape check above keeps every key flat.
  std::ostringstream s;
  // The root tag is fixed text, so only the children of the root reach the file. The loop stops
  // early if the stream fails, which is tested after it.
  s << "<?xml version=\"1.0\"?>\n<root>\n";
  for (pugi::xml_node key = doc_.document_element().first_child(); key && s; key = key.next_sibling()) {
    s << '\t';
    key.print(s, "", pugi::format_default, pugi::encoding_utf8);
  }
  s << "</root>\n";
  if (!s) {
    eng::logLevel(eng::LogLevel::Error, "progress store: %s: not saved: the text could not be made",
                  path_.c_str());
    return false;
  }
  std::string content = s.str();
  // The same limit that readStore() applies; without this test a save could succeed and then be
  // refused at the next start.
  if (content.size() > kMaxFileBytes) {
    eng::logLevel(eng::LogLevel::Error,
                  "progress store: %s: not saved: %zu bytes, more than the %zu a store may hold",
                  path_.c_str(), content.size(), static_cast<size_t>(kMaxFileBytes));
    return false;
  }
  // What replaces the good file must read back as a store.
  pugi::xml_document check;
  if (!check.load_buffer(content.data(), content.size()) || !checkShape(check, why)) {
    eng::logLevel(eng::LogLevel::Error, "progress store: %s: not saved: the written text does not read back",
                  path_.c_str());
    return false;
  }
  // A battle saves at several points where nothing changed in between: a file that already holds this
  // very text is left as it is (no rewrite, no backup of the same text, no waits for the disk).
  if (mainIsGood_ && sameAsFile(path_, content))
    return true;
  return writeFile(content);
}

// Writes the new text to a temporary file first, then preserves the old main file, and finally
// renames the new one into place. A failure while writing the temporary file leaves the existing
// store untouched.
bool UserData::writeFile(const std::string& content)
{
  std::error_code ec;
  // A file cannot be renamed over a folder, so this is reported before any temporary file is made.
  if (fs::is_directory(path_, ec)) {
    eng::logLevel(eng::LogLevel::Error, "progress store: %s: is a folder, not a file; progress is not saved",
                  path_.c_str());
    return false;
  }
  // The error is not examined here: if the folder cannot be made, creating the temporary file
  // fails next and reports it.
  if (!folder_.empty())
    fs::create_directories(folder_, ec);

  int fd = -1;
  const std::string tmp = uniqueNameBeside(path_, &fd);
  if (tmp.empty()) {
    eng::logLevel(eng::LogLevel::Error, "progress store: %s: cannot create a temporary file: %s",
                  path_.c_str(), std::strerror(errno));
    return false;
  }
  // The data must be on disk before the rename; otherwise a power cut could leave the final name
  // pointing at incomplete content.
  const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
  // Saved at once, because close() can change errno. The close stands first in the condition below
  // so that it runs even after a failed write, and its own failure counts as a failed save.
  const int writeErrno = errno;
  if (::close(fd) != 0 || !written) {
    eng::logLevel(eng::LogLevel::Error, "progress store: %s: write failed: %s", tmp.c_str(),
                  std::strerror(written ? errno : writeErrno));
    ::unlink(tmp.c_str());
    return false;
  }

  struct stat st {};
  const bool mainExists = ::stat(path_.c_str(), &st) == 0;
  if (mainExists && mainIsGood_) {
    // The main file stays in place while the backup is made, so a kill at any point leaves a
    // complete main file behind.
    const std::string backup = path_ + kBackupSuffix;
    const std::string copy = uniqueNameBeside(path_, nullptr);
    // The link gives the old content a second name, which is then renamed over the backup. When
    // the new file later replaces the main one, the backup still holds the previous save.
    bool kept = !copy.empty() && ::link(path_.c_str(), copy.c_str()) == 0;
    if (!kept && !copy.empty()) {
      // Folders without hard links get a copy, still renamed into place whole.
      fs::copy_file(path_, copy, fs::copy_options::overwrite_existing, ec);
      kept = !ec;
    }
    // Losing the backup step only costs a warning; the save itself goes on.
    if (!kept || ::rename(copy.c_str(), backup.c_str()) != 0) {
      if (!copy.empty())
        ::unlink(copy.c_str());
      eng::logLevel(eng::LogLevel::Warning, "progress store: cannot keep the backup %s", backup.c_str());
    }
  } else if (mainExists && S_ISREG(st.st_mode) && st.st_size > 0) {
    // A main file that did not read back is kept aside for inspection instead of being lost; a few
    // earlier ones are kept too, since a second corruption says more with the first beside it.
    const std::string bad = path_ + kBadSuffix;
    // Frees the ".bad" name first, since the rename below would replace a file already there.
    rotateBadFiles(bad);
    if (::rename(path_.c_str(), bad.c_str()) == 0)
      eng::logLevel(eng::LogLevel::Warning, "progress store: unreadable %s moved to %s", path_.c_str(),
                    bad.c_str());
  }

  // The rename replaces the old file in one step, so a reader finds either the old store or the
  // new one.
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    eng::logLevel(eng::LogLevel::Error, "progress store: %s: cannot replace the file: %s", path_.c_str(),
                  std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // Runs after the renames above so that one flush covers the new main file and the backup.
  syncFolder(folder_);
  // From here on the main file may become the next backup, and saveChecked() may skip a save whose
  // text is identical.
  mainIsGood_ = true;
  return true;
}

// Saves at once; root() recreates the empty element during the save. If the main file was good,
// the progress just cleared goes to the backup. Observers are not notified.
void UserData::clear()
{
  doc_.reset();
  save();
}

// Creates the element on demand, so callers need no special case after a reset of the document.
pugi::xml_node UserData::root()
{
  pugi::xml_node r = doc_.child("root");
  if (!r)
    r = doc_.append_child("root");
  return r;
}

// Stores the pair as an element with a "value" attribute: key "level_passed" with "3" becomes
// <level_passed value="3"/>. An existing element is reused, so a key stays unique. The change is
// in memory until save() is called.
void UserData::write_string(const std::string& key, const std::string& value)
{
  // The key becomes a tag name. An invalid one would make the saved text unreadable, and
  // saveChecked() would then refuse the whole store because of one key.
  if (!isXmlElementName(key)) {
    log_once("progress store: key '%s': expected a valid XML element name; the value is not stored",
             key.c_str());
    return;
  }
  pugi::xml_node r = root();
  pugi::xml_node e = r.child(key.c_str());
  if (!e)
    e = r.append_child(key.c_str());
  pugi::xml_attribute a = e.attribute("value");
  if (!a)
    a = e.append_attribute("value");
  a.set_value(value.c_str());
}

std::string UserData::get_string(const std::string& key, const std::string& def) const
{
  // pugixml returns null handles for missing nodes, so the chain needs no checks in between. An
  // empty stored value is treated like a missing one and yields the default.
  const pugi::xml_attribute a = doc_.child("root").child(key.c_str()).attribute("value");
  if (!a || !*a.value())
    return def;
  return a.value();
}

// --- levels ---------------------------------------------------------------------------------------

int UserData::level_getCountPassed() const
{
  return get<int>("level_passed", 0);
}

void UserData::level_setCountPassed(int count)
{
  write("level_passed", count);
}

void UserData::level_incrementPassed()
{
  level_setCountPassed(level_getCountPassed() + 1);
}

void UserData::level_complite(int index)
{
  write_string("level_" + toStr(index) + "complite_", "complite_yes");
  // Indices start at 0, so the count is also the index of the next level. With 3 passed,
  // completing index 3 makes it 4 and replaying index 1 changes nothing. Completing index 7 also
  // adds just one.
  if (index >= level_getCountPassed())
    level_incrementPassed();
}

bool UserData::level_isComplite(int index) const
{
  return get_string("level_" + toStr(index) + "complite_") == "complite_yes";
}

int UserData::level_getScoresByIndex(int index) const
{
  return get<int>("level_" + toStr(index) + "scores_", 0);
}

void UserData::level_setScoresByIndex(int index, int score)
{
  // Keeps the best result: a lower score is dropped. A level without a score reads as 0, so a
  // negative score is not stored.
  if (score >= level_getScoresByIndex(index))
    write("level_" + toStr(index) + "scores_", score);
}

// --- towers ---------------------------------------------------------------------------------------

int UserData::tower_upgradeLevel(const std::string& name) const
{
  return get<int>("tower_upgrade_level" + name, 0);
}

void UserData::tower_upgradeLevel(const std::string& name, int level)
{
  write("tower_upgrade_level" + name, level);
  // Notified after the write, so an observer that reads the level sees the new one. The damage,
  // radius and rate setters below do not notify.
  towerObserver_.notify(name);
}

float UserData::tower_damage(const std::string& name) const
{
  return get<float>("tower_upgrade_dmg" + name, 1.0f);
}

void UserData::tower_damage(const std::string& name, float value)
{
  write("tower_upgrade_dmg" + name, value);
}

float UserData::tower_radius(const std::string& name) const
{
  return get<float>("tower_upgrade_rng" + name, 1.0f);
}

void UserData::tower_radius(const std::string& name, float value)
{
  write("tower_upgrade_rng" + name, value);
}

float UserData::tower_rateshoot(const std::string& name) const
{
  return get<float>("tower_upgrade_spd" + name, 1.0f);
}

void UserData::tower_rateshoot(const std::string& name, float value)
{
  write("tower_upgrade_spd" + name, value);
}

// --- bonus items ----------------------------------------------------------------------------------

int UserData::bonusitem_count(int index) const
{
  // A negative stored count reads as 0, so add and sub start from a value that is not negative.
  return std::max(0, get<int>("bonusitem" + toStr(index), 0));
}

void UserData::bonusitem_add(int index, int count)
{
  // The sum is formed in 64 bits because two large ints could overflow; the clamp then holds it
  // between 0 and INT_MAX.
  const long long n = static_cast<long long>(bonusitem_count(index)) + count;
  write("bonusitem" + toStr(index), static_cast<int>(std::clamp<long long>(n, 0, INT_MAX)));
}

void UserData::bonusitem_sub(int index, int count)
{
  // Taking more than there is leaves 0: a count of 2 less 5 gives -3, which the clamp raises.
  const long long n = static_cast<long long>(bonusitem_count(index)) - count;
  write("bonusitem" + toStr(index), static_cast<int>(std::clamp<long long>(n, 0, INT_MAX)));
}

// --- hero squad -----------------------------------------------------------------------------------

namespace {

struct SquadLimits {
  size_t min = 0;
  size_t max = 0;
  int heroes = 0; // "heroesCount"; 0 when unset
};

// Reads the configuration on every call and returns limits with max not below min, which
// hero_getSelected() relies on when it fills and then trims. Negative numbers are raised to 0
// before the cast, since size_t would turn them into huge values.
SquadLimits squadLimits()
{
  const Config& config = Config::shared();
  SquadLimits l;
  l.min = static_cast<size_t>(std::max(0, config.get<int>("heroesCountSelectMin")));
  l.heroes = std::max(0, config.get<int>("heroesCount"));
  const int max = config.get<int>("heroesCountSelectMax");
  if (!config.isExist("heroesCountSelectMax") || max < static_cast<int>(l.min)) {
    log_once("%s: heroesCountSelectMax: expected a number not below heroesCountSelectMin (%d), got '%s'; "
             "heroesCountSelectMin is used",
             Config::kFileName, static_cast<int>(l.min), config.get("heroesCountSelectMax").c_str());
    l.max = l.min;
  } else {
    l.max = static_cast<size_t>(max);
  }
  return l;
}

// The smallest hero index that is neither in the squad nor `except`, below the number of heroes
// when that is known; false when there is none.
bool freeHero(const std::vector<unsigned>& squad, const SquadLimits& l, long long except, unsigned& out)
{
  // With squad {0, 2} and except 1 the result is 3, or false if there are just 3 heroes. When the
  // number of heroes is unknown the loop has no upper bound, but it ends because the squad is
  // finite.
  for (unsigned i = 0; l.heroes == 0 || i < static_cast<unsigned>(l.heroes); ++i) {
    if (static_cast<long long>(i) == except || std::find(squad.begin(), squad.end(), i) != squad.end())
      continue;
    out = i;
    return true;
  }
  return false;
}

} // namespace

// Repairs the stored list as it reads: duplicates go, the lowest free heroes fill it up to the
// minimum, and the end is cut to the maximum. A stored "2,2,0" with a minimum of 3 and enough
// heroes gives {2, 0, 1}. The repaired list is not written back.
std::vector<unsigned> UserData::hero_getSelected() const
{
  const SquadLimits l = squadLimits();
  std::vector<unsigned> squad;
  for (const auto& piece : split(get_string("hero_current"), ',')) {
    const auto hero = strTo<unsigned>(piece);
    // The same hero twice would be created twice in battle.
    if (std::find(squad.begin(), squad.end(), hero) == squad.end())
      squad.push_back(hero);
  }
  unsigned hero;
  // The size is tested first, so freeHero() runs only when a hero is needed, and hero is read only
  // after it returned true. The -1 excludes nobody, as no unsigned index equals it.
  while (squad.size() < l.min && freeHero(squad, l, -1, hero))
    squad.push_back(hero);
  while (squad.size() > l.max)
    squad.pop_back();
  return squad;
}

// Stores the list as given; the limits are applied when it is read. An empty list is stored as an
// empty text, so the next read starts from nothing and fills up to the minimum.
void UserData::hero_writeArray(const std::vector<unsigned>& heroes)
{
  std::string text;
  for (const unsigned hero : heroes) {
    if (!text.empty())
      text += ',';
    text += toStr(hero);
  }
  write_string("hero_current", text);
  heroObserver_.notify();
}

void UserData::hero_select(unsigned index)
{
  const SquadLimits l = squadLimits();
  std::vector<unsigned> squad = hero_getSelected();
  // Removed first so that selecting a hero already in the squad moves it and does not duplicate
  // it.
  squad.erase(std::remove(squad.begin(), squad.end(), index), squad.end());
  if (activeSlot_ >= 0) {
    const auto slot = static_cast<size_t>(activeSlot_);
    unsigned hero;
    // Fills the places before the slot so the hero lands at the requested position. The selected
    // hero is excluded, or it could be picked as a filler too.
    while (squad.size() < slot && freeHero(squad, l, index, hero))
      squad.push_back(hero);
    // Replaces whoever holds the slot: with slot 1 and squad {0, 1, 2}, selecting 2 first leaves
    // {0, 1} and then gives {0, 2}.
    if (slot < squad.size())
      squad[slot] = index;
    else
      squad.push_back(index);
  } else {
    // Without an active slot the longest-standing entry makes room: with a maximum of 2, squad {0,
    // 1} and hero 3 give {1, 3}. The empty test guards erase() when the maximum is 0.
    if (!squad.empty() && squad.size() >= l.max)
      squad.erase(squad.begin());
    squad.push_back(index);
  }
  hero_writeArray(squad);
}

void UserData::hero_unselect(unsigned index)
{
  // Starts from the repaired squad, so heroes filled in on reading are written out along with the
  // remaining ones.
  std::vector<unsigned> squad = hero_getSelected();
  squad.erase(std::remove(squad.begin(), squad.end(), index), squad.end());
  hero_writeArray(squad);
}

// --- UD -------------------------------------------------------------------------------------------

namespace UD {

pugi::xml_document& Doc()
{
  // Edits made directly on this document bypass the key check in write_string(); the shape and
  // read-back checks then apply only at the next save.
  return UserData::shared().document();
}

void open()
{
  // Reads the files again and discards changes that were not saved.
  UserData::shared().open();
}

bool save()
{
  return UserData::shared().save();
}

} // namespace UD
