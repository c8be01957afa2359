// JtkVersion: the toolkit's version text, written by the library as "JT Toolkit Version".
#pragma once

class JtkVersion
{
public:
    static const char* version();
};
