// @file UnitInfo: the new-enemy icon and its info page.
#include "scene/tutorial/UnitInfo.h"

#include "engine/core/FileUtils.h"
#include "framework/xmlLoader.h"
#include "scene/tutorial/Tutorial.h"

// Builds a tappable icon for a creep kind that has an info file, and opens that file as a Tutorial
// page on a tap. create looks for the file before it builds anything, init stores the path and
// loads the icon layout shared by all kinds, and the callback named "showinfo" leads to cb_click,
// which uses the stored path.
std::string UnitInfo::infoFileFor(const std::string& creepName)
{
  return std::string(kFolder) + creepName + ".xml";
}

eng::IntrusivePtr<UnitInfo> UnitInfo::create(const std::string& creepName)
{
  // An empty name is turned away first, as it would otherwise ask for "ini/tutorial/units/.xml".
  if (creepName.empty() || !eng::FileUtils::getInstance().isFileExist(infoFileFor(creepName)))
    return nullptr;
  auto icon = eng::make<UnitInfo>();
  return icon->init(creepName) ? icon : nullptr;
}

bool UnitInfo::init(const std::string& creepName)
{
  if (!NodeExt::init())
    return false;
  _infoFile = infoFileFor(creepName);
  setName("unitinfo");
  const std::string look = std::string(kFolder) + "unitinfoicon.xml";
  if (!eng::FileUtils::getInstance().isFileExist(look))
    return false;
  {
    xmlLoader::DirectoryGuard guard(this);
    NodeExt::load("ini/tutorial/units", "unitinfoicon.xml");
  }
  runEvent("oninit");
  return true;
}

MenuCallback UnitInfo::get_callback_by_description(const std::string& name)
{
  if (name == "showinfo")
    return [this](eng::Ref* sender) { cb_click(sender); };
  return nullptr;
}

void UnitInfo::cb_click(eng::Ref*)
{
  // The icon removes itself inside its own callback.
  const eng::IntrusivePtr<UnitInfo> keep(this);
  _page = Tutorial::create(_infoFile);
  _page->enter();
  removeFromParent();
}
