// @file Text: translation, stretching, wrapping and font choice of the game's label.
#include "framework/Text.h"

#include "foundation/Language.h"
#include "foundation/Macros.h"

// Turns source text into what the engine label shows: setString translates it and expands macros,
// then show hands over the result and refits the label while _restretch is set. A language change
// picks the font again and repeats the translation from _sourceString. Scale and wrap width depend
// on each other, so setting either one recomputes the label's box.
Text::Text() = default;
Text::~Text() = default;

eng::IntrusivePtr<Text> Text::create()
{
  auto label = eng::make<Text>();
  if (!label->init())
    return nullptr;
  return label;
}

eng::IntrusivePtr<Text> Text::create(const std::string& text)
{
  auto label = create();
  if (label)
    label->setString(text);
  return label;
}

eng::IntrusivePtr<Text> Text::create(const std::string& bmFont, const std::string& text, float width,
                                     eng::TextAlign alignment, eng::Vec2 imageOffset)
{
  auto label = eng::make<Text>();
  if (!label->initWithBMFont(bmFont, text, width, alignment, imageOffset))
    return nullptr;
  return label;
}

bool Text::init()
{
  eng::Label::setSystemFontSize(static_cast<float>(_fontSize));
  eng::Label::setSystemFontName(_systemFontName);
  return NodeExt::init();
}

bool Text::initWithBMFont(const std::string& bmFont, const std::string& text, float width,
                          eng::TextAlign alignment, eng::Vec2 imageOffset)
{
  if (!init())
    return false;
  // An empty path or a font that can't be set falls back to Arial at 27 instead of failing the
  // creation; the width is not applied in that case.
  if (!bmFont.empty() && setBMFontFilePath(bmFont, imageOffset)) {
    setMaxLineWidth(width);
    setString(text);
    setHorizontalAlignment(alignment);
  } else {
    setString(text);
    setHorizontalAlignment(alignment);
    _systemFontName = "Arial";
    _fontSize = 27;
    eng::Label::setSystemFontSize(27);
    eng::Label::setSystemFontName("Arial");
  }
  return true;
}

void Text::setScale(float x, float y)
{
  eng::Node::setScale(x, y);
  // A scale set explicitly ends the automatic refitting in show.
  _restretch = false;
  _scaleX = x;
  _scaleY = y;
  applyWrap();
}

// The box is measured before scaling, so the width is divided by the scale: 300 at scale 0.5 gives
// a box of 600, which appears 300 wide. A width of 0 leaves the box alone.
void Text::applyWrap()
{
  // A zero scale is ordinary (appearance actions and "scale" with a bare number start from 0):
  // dividing by it would put infinities into the label's box.
  if (_width > 0 && _scaleX != 0)
    setDimensions(_width / _scaleX, getDimensions().height);
}

void Text::setWidth(float width)
{
  _width = width;
  // Unlike applyWrap this passes a width of 0 on, overwriting an earlier one. At zero scale the
  // width is only stored, and the next nonzero setScale applies it.
  if (_scaleX != 0)
    setDimensions(width / _scaleX, getDimensions().height);
}

void Text::setSystemFontName(const std::string& name)
{
  _systemFontName = name;
  eng::Label::setSystemFontSize(static_cast<float>(_fontSize));
  eng::Label::setSystemFontName(name);
}

void Text::setString(const std::string& text)
{
  if (_sourceString.empty())
    _sourceString = text;
  // Translated here and only here; the result may itself hold macro references.
  show(macros::parse(Language::string(text)));
}

void Text::show(const std::string& translated)
{
  eng::Label::setString(translated);
  // New text changes the label's size, so the fit comes after the string is set.
  if (_restretch)
    strechNode(this, _strech);
}

bool Text::setBMFontFilePath(const std::string& path, eng::Vec2 imageOffset)
{
  // Remembered even when a system font is used instead, so that onChangeLocalisation can choose
  // again for the new language.
  _bmFontName = path;
  _bmImageOffset = imageOffset; // the engine's bitmap fonts carry no image offset of their own
  if (Language::shared().useOnlySystemFont()) {
    const std::string font = Language::shared().getUsingSystemFontDefault();
    // Returning false here sends initWithBMFont to its own fallback font.
    if (font.empty())
      return false;
    setSystemFontName(font);
    return true;
  }
  return eng::Label::setBMFontFilePath(path);
}

void Text::setTTFFontName(const std::string& file)
{
  _ttfFontName = file;
  eng::Label::setTTFFont(file, static_cast<float>(_fontSize));
  // Sets the shown text again through the base class; Text::setString would translate it a second
  // time.
  eng::Label::setString(getString());
}

void Text::setFontSize(unsigned size)
{
  _fontSize = size;
  // A TTF font takes precedence over the system font. With a bitmap font in use and no TTF name,
  // only the number is stored.
  if (!_ttfFontName.empty()) {
    eng::Label::setTTFFont(_ttfFontName, static_cast<float>(size));
    eng::Label::setString(getString());
  } else if (!_systemFontName.empty() && getFontType() != FontType::BMFont) {
    eng::Label::setSystemFontSize(static_cast<float>(size));
    eng::Label::setSystemFontName(_systemFontName);
  }
}

void Text::onChangeLocalisation()
{
  if (!_bmFontName.empty())
    setBMFontFilePath(_bmFontName, _bmImageOffset);
  // Macros are expanded before the lookup as well as after, so references in the source are
  // resolved before it serves as the key.
  show(macros::parse(Language::string(macros::parse(_sourceString))));
}

void Text::applyStrech(const Strech& rule, float scaleX, float scaleY)
{
  // Bypasses Text::setScale on purpose: the rule's own scaling keeps the label re-fitting.
  _strech = rule;
  // _scaleX and _scaleY keep the last explicit scale, which the wrapping goes on using.
  eng::Node::setScale(scaleX, scaleY);
}
