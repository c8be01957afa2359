// JtkSanitizeString: the process-wide set of characters the toolkit replaces in the names it
// writes, and the file-name rule of the exporter.
//
// The default set holds the characters that are unsafe in file names and '-':
// < > : " / \ | ? * -. Whatever the set holds, a written file name never leaves its folder:
// path separators, ".." and control characters are always replaced.
#pragma once

#include "platform/jtk/JtkString.h"

#include <cstddef>
#include <string>

class JtkSanitizeString
{
public:
    static constexpr const char* kDefaultSet = "<>:\"/\\|?*-";
    static constexpr size_t kMaxNameBytes = 200;

    static int GetCharactersToBeSanitized(JtkString& set);
    static int SetCharactersToBeSanitized(const JtkString& set);

    // name with every character of the set, every path separator, every control character and
    // every ".." replaced by '_'.
    static JtkString sanitize(const JtkString& name);
    // The file name the exporter writes for a root named name: sanitize(name), cut to at most
    // kMaxNameBytes bytes of whole characters, + ".jt"; "untitled.jt" for an empty name.
    static std::string fileName(const JtkString& name);

    // The current set, read without counting as a call.
    static JtkString current();
    static int setCount();
    static void reset();
};
