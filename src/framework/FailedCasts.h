// @file A dynamic cast that remembers which classes it fails for: a failed cast walks the whole class tree
// comparing type names, and whether it fails depends on the object's class alone.
#pragma once

#include <typeindex>
#include <typeinfo>
#include <unordered_set>

/// dynamic_cast<To*>(object), answering null at once for a class it failed for before.
template <class To, class From> To* castRememberingFailures(From* object)
{
  if (!object)
    return nullptr;
  thread_local std::unordered_set<std::type_index> failed;
  const std::type_index type(typeid(*object));
  if (failed.count(type) != 0)
    return nullptr;
  To* to = dynamic_cast<To*>(object);
  if (!to)
    failed.insert(type);
  return to;
}
