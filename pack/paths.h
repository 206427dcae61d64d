// Paths as text, '/' between names, worked out without asking the system:
// joined, made normal (no ".", no "..", no doubled '/'), compared and made
// relative. A root is "/" or, on Windows, a drive such as "C:/".
#pragma once

#include <string>
#include <vector>

bool IsAbsolutePath(const std::string& path);
// "a/./b/../c//" -> "a/c"; ".." above an absolute root is dropped, above a
// relative start kept; "" -> ".".
std::string NormalPath(const std::string& path);
// `name` below `folder`, or `name` itself when absolute; normal.
std::string JoinPath(const std::string& folder, const std::string& name);
// `path` equals `folder` or lies below it; both normal.
bool IsInside(const std::string& path, const std::string& folder);
// `path` from `base`, with "../" where it lies outside; both normal and
// absolute, on one root.
std::string RelativePath(const std::string& path, const std::string& base);
// The folder that holds `path` (normal, absolute): the root holds itself.
std::string ParentPath(const std::string& path);
std::string BaseName(const std::string& path);
// The names between the '/'s.
std::vector<std::string> PathParts(const std::string& path);
