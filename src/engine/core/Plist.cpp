// @file Property-list reading and writing, with a small XML reader of its own (the engine links no XML
// library).
#include "engine/core/Plist.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Problems.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace eng {

// --- values -------------------------------------------------------------------------------------------

PlistValue PlistValue::string(std::string s)
{
  PlistValue v;
  v.type_ = Type::String;
  v.text_ = std::move(s);
  return v;
}

// Fills both number fields, so asInt() and asDouble() read an integer without converting it. The
// double is exact up to 2^53.
PlistValue PlistValue::integer(std::int64_t i)
{
  PlistValue v;
  v.type_ = Type::Integer;
  v.integer_ = i;
  v.number_ = static_cast<double>(i);
  return v;
}

PlistValue PlistValue::real(double d)
{
  PlistValue v;
  v.type_ = Type::Real;
  v.number_ = d;
  // Converting a real outside the integer range is undefined; the reader reports such numbers itself.
  v.integer_ = std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<std::int64_t>(d) : 0;
  return v;
}

PlistValue PlistValue::boolean(bool b)
{
  PlistValue v;
  v.type_ = Type::Boolean;
  v.integer_ = b ? 1 : 0;
  v.number_ = b ? 1 : 0;
  return v;
}

PlistValue PlistValue::array()
{
  PlistValue v;
  v.type_ = Type::Array;
  // The container exists from the start. The non-const asArray() and asDict() dereference the
  // pointer on the strength of the type alone, so a value of either type must not be without one.
  v.array_ = std::make_shared<Array>();
  return v;
}

PlistValue PlistValue::dict()
{
  PlistValue v;
  v.type_ = Type::Dict;
  v.dict_ = std::make_shared<Dict>();
  return v;
}

std::string PlistValue::asString() const
{
  switch (type_) {
  case Type::String:
  case Type::Date:
  case Type::Data: return text_;
  case Type::Integer: return std::to_string(integer_);
  case Type::Real: {
    char buf[64];
    // %g keeps six significant digits: 0.5 gives "0.5", but 1234567 gives "1.23457e+06".
    // writeValue() prints reals itself for that reason of precision.
    std::snprintf(buf, sizeof buf, "%g", number_);
    return buf;
  }
  case Type::Boolean: return integer_ ? "true" : "false";
  default: return {};
  }
}

// Text is read up to the first character that does not fit, so "12px" gives 12 and "abc" gives 0.
// A parsed value that is not finite or lies beyond 1e9 in size also gives 0. Containers and other
// types give 0.
double PlistValue::asDouble() const
{
  switch (type_) {
  case Type::String: {
    const double v = std::strtod(text_.c_str(), nullptr);
    return isReadableNumber(v) ? v : 0;
  }
  case Type::Integer:
  case Type::Real:
  case Type::Boolean: return number_;
  default: return 0;
  }
}

std::int64_t PlistValue::asInt() const
{
  switch (type_) {
  case Type::String: {
    // strtoll sets errno on overflow but does not reset it on success, so an older ERANGE would
    // turn a good number into 0.
    errno = 0;
    const long long v = std::strtoll(text_.c_str(), nullptr, 10);
    return errno == ERANGE || !isReadableNumber(static_cast<double>(v)) ? 0 : v;
  }
  case Type::Integer:
  case Type::Boolean: return integer_;
  // The range test comes before the cast: 2.9 gives 2, while 2e9 is out of range and gives 0.
  case Type::Real: return isReadableNumber(number_) ? static_cast<std::int64_t>(number_) : 0;
  default: return 0;
  }
}

bool PlistValue::asBool() const
{
  switch (type_) {
  case Type::Boolean:
  case Type::Integer: return integer_ != 0;
  case Type::Real: return number_ != 0;
  case Type::String:
    // Other text counts as true when it begins with a non-zero number, such as "1". A word like
    // "no" parses as 0 and is false.
    return text_ == "true" || text_ == "yes" || text_ == "YES" ||
           std::strtol(text_.c_str(), nullptr, 10) != 0;
  default: return false;
  }
}

namespace {
// The three shared empty values are allocated once and not freed, so references to them stay valid
// even while static objects are destroyed at exit.
const PlistValue::Array& emptyArray()
{
  static const auto* a = new PlistValue::Array();
  return *a;
}
const PlistValue::Dict& emptyDict()
{
  static const auto* d = new PlistValue::Dict();
  return *d;
}
const PlistValue& nullValue()
{
  static const auto* v = new PlistValue();
  return *v;
}
} // namespace

// Reading does not change the value: anything that holds no array reads as an empty one, so
// callers can loop without testing the type.
const PlistValue::Array& PlistValue::asArray() const
{
  return array_ ? *array_ : emptyArray();
}

// Unlike the const form, this one turns a value of another type into an empty array and drops what
// it held. push() relies on that to start an array from a fresh value.
PlistValue::Array& PlistValue::asArray()
{
  if (type_ != Type::Array) {
    *this = array();
  }
  return *array_;
}

const PlistValue::Dict& PlistValue::asDict() const
{
  return dict_ ? *dict_ : emptyDict();
}

PlistValue::Dict& PlistValue::asDict()
{
  if (type_ != Type::Dict)
    *this = dict();
  return *dict_;
}

// A linear search over the entries, which keep their insertion order. The pointer leads into the
// dictionary and may dangle once entries are added. A value without a dictionary gives null.
const PlistValue* PlistValue::find(const std::string& key) const
{
  if (!dict_)
    return nullptr;
  for (const auto& [k, v] : *dict_)
    if (k == key)
      return &v;
  return nullptr;
}

// A missing key gives the shared empty value instead of failing, so lookups can be chained: in
// v["a"]["b"] a missing "a" simply makes the second lookup miss as well.
const PlistValue& PlistValue::operator[](const std::string& key) const
{
  const PlistValue* v = find(key);
  return v ? *v : nullValue();
}

// Replacing a value leaves the key in its old place, so writePlist() keeps the order of the
// entries. A value that is not a dictionary becomes one first, through asDict().
void PlistValue::set(const std::string& key, PlistValue value)
{
  auto& d = asDict();
  for (auto& [k, v] : d)
    if (k == key) {
      v = std::move(value);
      return;
    }
  d.emplace_back(key, std::move(value));
}

void PlistValue::push(PlistValue value)
{
  asArray().push_back(std::move(value));
}

std::size_t PlistValue::size() const
{
  if (array_)
    return array_->size();
  if (dict_)
    return dict_->size();
  return 0;
}

// --- XML reading --------------------------------------------------------------------------------------

namespace {

// Text collects all character data directly inside the element, joined together; its position
// between the children is not kept. The line is where the opening tag starts, for messages.
struct XmlElement {
  std::string name;
  std::string text;
  std::vector<XmlElement> children;
  int line = 0;
};

// A recursive-descent reader over a string it does not own, which must outlive it. pos_ stays
// within the text and line_ follows it: code that moves pos_ without step() or advance() must be
// sure it passes no line break.
class XmlReader {
public:
  explicit XmlReader(const std::string& s) : s_(s) {}

  // Reading stops after the root element's closing tag; text behind it is not looked at.
  bool parseDocument(XmlElement& root, std::string& error)
  {
    skipMisc();
    if (!parseElement(root, 0)) {
      error = error_;
      return false;
    }
    return true;
  }

private:
  // Keeps the first message, and returns false so that callers can write "return fail(...)". The
  // outer elements then just pass the false upward.
  bool fail(const std::string& what)
  {
    if (error_.empty())
      error_ = "line " + std::to_string(line_) + ": " + what;
    return false;
  }
  bool eof() const { return pos_ >= s_.size(); }
  // Markup tests against literals, with the length known where they are written: a general compare measured
  // each literal and the rest of the text on every element.
  template <std::size_t N> bool startsWith(const char (&p)[N]) const
  {
    // N counts the literal's closing zero, hence N - 1. pos_ does not pass the end of the text, so
    // the subtraction cannot wrap, and at the end it gives 0 and no match.
    return s_.size() - pos_ >= N - 1 && std::memcmp(s_.data() + pos_, p, N - 1) == 0;
  }
  // Past markup characters that are never a line break.
  void skip(std::size_t n) { pos_ = std::min(s_.size(), pos_ + n); }
  // One character: the tag and name scans step one at a time, and counting through std::count for each
  // was most of reading an atlas.
  void step()
  {
    // The caller must have ruled out the end of the text.
    if (s_[pos_] == '\n')
      ++line_;
    ++pos_;
  }
  void advance(std::size_t n)
  {
    const std::size_t end = std::min(s_.size(), pos_ + n);
    line_ += static_cast<int>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                         s_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    pos_ = end;
  }
  void skipSpace()
  {
    while (!eof() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      step();
  }
  template <std::size_t N> bool skipUntil(const char (&end)[N])
  {
    const std::size_t at = s_.find(end, pos_, N - 1);
    if (at == std::string::npos) {
      // With no terminator the rest of the text is consumed. skipMisc() then finds nothing more to
      // skip and returns, and parseElement() reports the missing element at the last line.
      advance(s_.size() - pos_);
      return false;
    }
    advance(at - pos_ + (N - 1));
    return true;
  }
  // Declarations, comments, doctype and processing instructions between elements.
  void skipMisc()
  {
    for (;;) {
      skipSpace();
      if (startsWith("<?"))
        skipUntil("?>");
      else if (startsWith("<!--"))
        skipUntil("-->");
      else if (startsWith("<!DOCTYPE") || startsWith("<!doctype"))
        skipUntil(">");
      else
        return;
    }
  }
  static bool nameChar(char c)
  {
    // ASCII only, as isalnum in the "C" locale the reader has always assumed; no locale lookup per byte.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
  }

  void appendEntity(std::string& out)
  {
    const std::size_t semi = s_.find(';', pos_);
    // A semicolon more than ten characters ahead is taken as unrelated, so a bare '&' as in "salt
    // & pepper" stays as it is. The longest name that fits has nine characters, enough for
    // "#x10FFFF".
    if (semi == std::string::npos || semi - pos_ > 10) {
      out += '&';
      advance(1);
      return;
    }
    const std::string ent = s_.substr(pos_ + 1, semi - pos_ - 1);
    advance(semi - pos_ + 1);
    if (ent == "amp")
      out += '&';
    else if (ent == "lt")
      out += '<';
    else if (ent == "gt")
      out += '>';
    else if (ent == "quot")
      out += '"';
    else if (ent == "apos")
      out += '\'';
    else if (!ent.empty() && ent[0] == '#') {
      // "#x41" is read in base 16 and "#65" in base 10; both give 'A'.
      const unsigned long cp = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X')
                                   ? std::strtoul(ent.c_str() + 2, nullptr, 16)
                                   : std::strtoul(ent.c_str() + 1, nullptr, 10);
      appendUtf8(out, cp);
    } else {
      // An entity the reader does not know is put back as written instead of failing the file.
      out += '&' + ent + ';';
    }
  }
  // The lead byte carries the top bits and each following byte six more. 0xE9 becomes C3 A9, and
  // 0x20AC becomes E2 82 AC. Numbers from 0x110000 up append nothing.
  static void appendUtf8(std::string& out, unsigned long cp)
  {
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool parseElement(XmlElement& el, int depth)
  {
    // Bounds the recursion here and, since it limits the depth of the tree, also in convert() and
    // ValuePath::text(). The root is at depth 0, so 257 levels pass.
    if (depth > 256)
      return fail("nesting too deep");
    if (eof() || s_[pos_] != '<')
      return fail("expected an element");
    skip(1);
    el.line = line_;
    const std::size_t start = pos_;
    while (!eof() && nameChar(s_[pos_]))
      ++pos_; // a name holds no line break
    el.name.assign(s_, start, pos_ - start);
    if (el.name.empty())
      return fail("expected an element name");
    // Attributes are read past and ignored (plists only carry version="1.0").
    for (;;) {
      skipSpace();
      if (eof())
        return fail("unterminated <" + el.name + ">");
      if (startsWith("/>")) {
        skip(2);
        // A self-closing element ends here with no text and no children, so "<string/>" reads as
        // an empty string.
        return true;
      }
      if (s_[pos_] == '>') {
        skip(1);
        break;
      }
      // A '/' that does not close the tag would otherwise stop the attribute scan on the same spot forever.
      if (s_[pos_] == '/')
        return fail("unexpected '/' in <" + el.name + ">");
      // Stops at '=', '>' or '/', so an attribute without a value is accepted and the outer loop
      // handles the character it stopped at.
      while (!eof() && s_[pos_] != '=' && s_[pos_] != '>' && s_[pos_] != '/')
        step();
      if (!eof() && s_[pos_] == '=') {
        skip(1);
        skipSpace();
        if (eof() || (s_[pos_] != '"' && s_[pos_] != '\''))
          return fail("expected a quoted attribute value in <" + el.name + ">");
        // The value ends at the same kind of quote that opened it, so the other quote, '>' and '/'
        // may stand inside.
        const char q = s_[pos_];
        skip(1);
        while (!eof() && s_[pos_] != q)
          step();
        if (eof())
          return fail("unterminated attribute value in <" + el.name + ">");
        skip(1);
      }
    }
    for (;;) {
      if (eof())
        return fail("expected </" + el.name + ">");
      if (s_[pos_] == '<' && startsWith("</")) {
        skip(2);
        const std::size_t ns = pos_;
        while (!eof() && nameChar(s_[pos_]))
          ++pos_;
        // A view into the text, enough for the comparison without a copy. Space is allowed between
        // the name and '>', as in "</dict >".
        const std::string_view closing(s_.data() + ns, pos_ - ns);
        skipSpace();
        if (closing != el.name || eof() || s_[pos_] != '>')
          return fail("expected </" + el.name + ">, found </" + std::string(closing) + ">");
        skip(1);
        return true;
      }
      if (s_[pos_] == '<' && startsWith("<!--")) {
        if (!skipUntil("-->"))
          return fail("unterminated comment");
        // Skipping a comment does not break up the text around it: "ab<!-- x -->cd" collects
        // "abcd".
        continue;
      }
      if (s_[pos_] == '<' && startsWith("<![CDATA[")) {
        // Nine is the length of "<![CDATA[". The content is taken as it stands, with no entity
        // replaced, and advance() then passes it together with the three characters of "]]>" while
        // counting its lines.
        skip(9);
        const std::size_t end = s_.find("]]>", pos_);
        if (end == std::string::npos)
          return fail("unterminated CDATA");
        el.text += s_.substr(pos_, end - pos_);
        advance(end - pos_ + 3);
        continue;
      }
      if (s_[pos_] == '<') {
        el.children.emplace_back();
        // The reference to the new child stays valid during the call, because the recursion adds
        // to that child's own list and not to this one.
        if (!parseElement(el.children.back(), depth + 1))
          return false;
        continue;
      }
      if (s_[pos_] == '&') {
        appendEntity(el.text);
        continue;
      }
      // Plain text up to the next markup or entity, in one piece: atlases and language packs are
      // mostly text and the space between elements.
      const char* const from = s_.data() + pos_ + 1;
      // The search begins one character on, as the current one is known to be neither '<' nor '&'.
      // Each round therefore consumes at least one character and the loop moves forward.
      const std::size_t rest = s_.size() - pos_ - 1;
      const void* lt = std::memchr(from, '<', rest);
      const std::size_t upTo = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - from) : rest;
      const void* amp = std::memchr(from, '&', upTo);
      // The nearer of '<' and '&' wins, since '&' is searched for just up to the '<'. For
      // "ab&amp;c<" from position 0 the '&' is found at offset 1, stop is 2, and "ab" is appended.
      const std::size_t stop =
          pos_ + 1 + (amp ? static_cast<std::size_t>(static_cast<const char*>(amp) - from) : upTo);
      el.text.append(s_, pos_, stop - pos_);
      advance(stop - pos_);
    }
  }

  const std::string& s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
};

std::string trim(const std::string& s)
{
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos)
    return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Where a value sits ("plist/dict/frames/a.png/frame", "plist/array[2]"), spelled out only for a message:
// building the text for every value of every atlas cost more than reading the values.
struct ValuePath {
  // Points at the path of the calling convert(), which lives on the stack. A path is therefore
  // valid only while those calls are running, and piece likewise views text owned elsewhere.
  const ValuePath* parent = nullptr;
  std::string_view piece; // a key (after '/'), or the whole root text
  std::size_t index = 0;  // an array position, when isIndex
  bool isIndex = false;

  std::string text() const
  {
    std::string t = parent ? parent->text() : std::string();
    if (isIndex)
      return t + "[" + std::to_string(index) + "]";
    if (parent)
      t += '/';
    return t.append(piece);
  }
};

// Converts as much as it can: a bad part is replaced or skipped, the rest is still read, and the
// result is false. The error keeps the first message. Since texts are moved out, an element can be
// converted just once.
bool convert(XmlElement& el, PlistValue& out, const ValuePath& path, std::string& error)
{
  auto fail = [&](const std::string& what) {
    if (error.empty())
      error = "line " + std::to_string(el.line) + ": " + path.text() + ": " + what;
    return false;
  };
  // The element tree is read once: its texts are moved into the values rather than copied.
  const std::string_view n = el.name;
  if (n == "dict") {
    out = PlistValue::dict();
    PlistValue::Dict& entries = out.asDict();
    // At most one entry per key and value pair, so the keys never move while `places` points at them.
    entries.reserve(el.children.size() / 2);
    // A repeated key keeps its first place and takes the last value (as set() does). An atlas holds
    // hundreds of frames, found again through an index; a frame's few keys are compared in place, which
    // is cheaper than building an index for every frame.
    constexpr std::size_t kIndexFrom = 16;
    // A dictionary with 40 child elements has 20 pairs and gets the index; a frame with 10
    // elements has 5 and is scanned.
    const bool indexed = el.children.size() / 2 > kIndexFrom;
    std::unordered_map<std::string_view, std::size_t> places;
    bool ok = true;
    for (std::size_t i = 0; i < el.children.size(); ++i) {
      XmlElement& k = el.children[i];
      if (k.name != "key") {
        // fail() stands first so that it runs even when ok is already false. The stray element
        // alone is skipped, and the next one is tried as a key.
        ok = fail("expected <key>, found <" + k.name + ">") && ok;
        continue;
      }
      if (i + 1 >= el.children.size()) {
        ok = fail("key \"" + k.text + "\": expected a value") && ok;
        break;
      }
      PlistValue v;
      // The path views the key's text, so the key may be moved into the entries only after the
      // value has been converted.
      const ValuePath at{&path, k.text};
      if (!convert(el.children[i + 1], v, at, error))
        ok = false;
      // One past the last entry stands for "key not seen yet"; the searches below replace it when
      // they find the key.
      std::size_t place = entries.size();
      if (indexed) {
        if (const auto found = places.find(std::string_view(k.text)); found != places.end())
          place = found->second;
      } else {
        for (std::size_t j = 0; j < entries.size(); ++j)
          if (entries[j].first == k.text) {
            place = j;
            break;
          }
      }
      if (place == entries.size()) {
        entries.emplace_back(std::move(k.text), std::move(v));
        // The view must refer to the stored key, because k.text has been moved from by now.
        if (indexed)
          places.emplace(std::string_view(entries.back().first), place);
      } else {
        entries[place].second = std::move(v);
      }
      // Steps over the value; the loop's own increment steps over the key.
      ++i;
    }
    return ok;
  }
  if (n == "array") {
    out = PlistValue::array();
    bool ok = true;
    for (std::size_t i = 0; i < el.children.size(); ++i) {
      PlistValue v;
      ValuePath at{&path, {}, i, true};
      if (!convert(el.children[i], v, at, error))
        ok = false;
      // A failed element is pushed too, so the positions in the array match those in the file and
      // in the messages.
      out.push(std::move(v));
    }
    return ok;
  }
  if (n == "string") {
    // Text is kept with its leading and trailing space, unlike numbers, dates and data, which are
    // trimmed.
    out = PlistValue::string(std::move(el.text));
    return true;
  }
  if (n == "integer") {
    const std::string t = trim(el.text);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // Out-of-range input is stored as 0, so later code does not meet a huge number even if the
    // caller goes on after the error.
    if (errno == ERANGE || !isReadableNumber(static_cast<double>(v))) {
      out = PlistValue::integer(0);
      return fail("expected an integer within +-1e9, found \"" + t + "\"");
    }
    // The readable start is kept although the text is reported: "12abc" stores 12 and "1.5" stores
    // 1. Empty text stores 0 and is reported as well.
    out = PlistValue::integer(v);
    if (t.empty() || (end && *end))
      return fail("expected an integer, found \"" + t + "\"");
    return true;
  }
  if (n == "real") {
    const std::string t = trim(el.text);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // nan, infinities and huge numbers would reach undefined float and int conversions in the readers.
    if (!isReadableNumber(v)) {
      out = PlistValue::real(0);
      return fail(unreadableNumberMessage(t, "read as 0"));
    }
    out = PlistValue::real(v);
    if (t.empty() || (end && *end))
      return fail("expected a number, found \"" + t + "\"");
    return true;
  }
  if (n == "true" || n == "false") {
    out = PlistValue::boolean(n == "true");
    return true;
  }
  if (n == "date") {
    out = PlistValue::string(trim(el.text));
    return true;
  }
  if (n == "data") {
    out = PlistValue::string(trim(el.text));
    return true;
  }
  out = PlistValue();
  return fail("expected dict, array, string, integer, real, true, false or date, found <" + el.name + ">");
}

} // namespace

namespace {

/// The name of a property-list layout other than XML, or null when the text may be XML.
const char* otherPlistFormat(const std::string& text)
{
  // Searching backward from position 0 can match only at the very start, so this is a prefix test
  // that does not scan the file.
  if (text.rfind("bplist", 0) == 0)
    return "binary";
  std::size_t i = 0;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    i = 3;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  if (i < text.size() && (text[i] == '{' || text[i] == '['))
    return "JSON";
  return nullptr;
}

} // namespace

bool parsePlist(const std::string& xml, PlistValue& out, std::string* error)
{
  // Cleared first, so that text which is not well-formed XML leaves an empty value and no earlier
  // content.
  out = PlistValue();
  if (const char* other = otherPlistFormat(xml)) {
    if (error)
      *error = std::string("plist: unsupported format (") + other + "); expected an XML property list";
    return false;
  }
  XmlElement root;
  std::string err;
  XmlReader reader(xml);
  if (!reader.parseDocument(root, err)) {
    if (error)
      *error = err;
    return false;
  }
  XmlElement* top = &root;
  // The <plist> wrapper is optional, and a bare <dict> is read as the root. Within the wrapper
  // just the first child counts; an empty wrapper gives an empty dictionary and succeeds.
  if (root.name == "plist") {
    if (root.children.empty()) {
      out = PlistValue::dict();
      return true;
    }
    top = &root.children.front();
  }
  // The path holds a view of this string, so it must stay alive until convert() returns.
  const std::string rootPath = "plist/" + top->name;
  const bool ok = convert(*top, out, ValuePath{nullptr, rootPath}, err);
  // The caller's error string is left untouched on success. After a failure in convert(), out
  // still holds what could be read.
  if (!ok && error)
    *error = err;
  return ok;
}

bool readPlistFile(const std::string& fileName, PlistValue& out)
{
  bool found = false;
  // The flag tells a missing file from an empty one. An empty file goes on to the parser, which
  // reports that it expected an element.
  const std::string text = FileUtils::getInstance().getStringFromFile(fileName, &found);
  if (!found) {
    out = PlistValue();
    reportProblem(fileName, "plist", "file not found");
    return false;
  }
  std::string error;
  if (!parsePlist(text, out, &error)) {
    // The reader's messages start with the element path ("plist/dict/n: expected ...").
    const auto colon = error.find(": ");
    const bool path = colon != std::string::npos && error.find(' ') > colon;
    reportProblem(fileName, path ? error.substr(0, colon) : std::string(),
                  path ? error.substr(colon + 2) : error);
    return false;
  }
  return true;
}

// --- writing ------------------------------------------------------------------------------------------

namespace {

// Quotes need no escaping because the text is written between tags, not in attributes. Each input
// character is handled once, so "&lt;" becomes "&amp;lt;" and reads back as it was.
std::string escape(const std::string& s)
{
  std::string out;
  for (char c : s) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += c;
    }
  }
  return out;
}

void writeValue(const PlistValue& v, std::ostringstream& os, int indent)
{
  const std::string pad(static_cast<std::size_t>(indent), '\t');
  switch (v.type()) {
  case PlistValue::Type::Dict:
    os << pad << "<dict>\n";
    for (const auto& [k, child] : v.asDict()) {
      os << pad << "\t<key>" << escape(k) << "</key>\n";
      writeValue(child, os, indent + 1);
    }
    os << pad << "</dict>\n";
    break;
  case PlistValue::Type::Array:
    os << pad << "<array>\n";
    for (const auto& child : v.asArray())
      writeValue(child, os, indent + 1);
    os << pad << "</array>\n";
    break;
  case PlistValue::Type::Integer: os << pad << "<integer>" << v.asInt() << "</integer>\n"; break;
  case PlistValue::Type::Real: {
    char buf[64];
    // Seventeen significant digits are enough to read back the same double: 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
    os << pad << "<real>" << buf << "</real>\n";
    break;
  }
  case PlistValue::Type::Boolean: os << pad << (v.asBool() ? "<true/>" : "<false/>") << "\n"; break;
  case PlistValue::Type::Date: os << pad << "<date>" << escape(v.asString()) << "</date>\n"; break;
  // The format has no null, so one is written as an empty string and comes back as a string.
  case PlistValue::Type::Null: os << pad << "<string></string>\n"; break;
  default: os << pad << "<string>" << escape(v.asString()) << "</string>\n"; break;
  }
}

} // namespace

std::string writePlist(const PlistValue& value)
{
  std::ostringstream os;
  // XmlReader's skipMisc() passes over the declaration and the doctype, and parsePlist() unwraps
  // the <plist> element, so this output can be read back here.
  os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
  writeValue(value, os, 0);
  os << "</plist>\n";
  return os.str();
}

} // namespace eng
