#pragma once

// The root of the platform's class tree: objects that are handed around as "any object" (a
// bitmap of one back end or another) derive from it and are told apart by dynamic_cast.
class TObject
{
public:
  TObject() = default;
  TObject(const TObject &) = delete;
  TObject &operator=(const TObject &) = delete;
  virtual ~TObject() = default;
};
