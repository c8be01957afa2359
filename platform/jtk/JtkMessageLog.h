// JtkMessageLog: the toolkit's one message log.
//
// Every message the toolkit emits lands here, with the stream it belongs to: unknown option
// values, refused versions, reader errors with their offsets, refused creations, bad memory
// releases. Tests and the command-line tool read it. Streams selected with JtkInfo::setFilter
// are also echoed to standard error.
#pragma once

#include <string>
#include <vector>

struct JtkMessage
{
    int stream = 0; // one of the JtkMessageLog stream values
    std::string text;
};

class JtkMessageLog
{
public:
    // Stream values, as JtkInfo::setFilter takes them.
    enum : int
    {
        kError = 0x1,
        kWarning = 0x10,
        kInfo = 0x100,
        kDebug = 0x1000
    };

    static void post(int stream, const std::string& text);
    static std::vector<JtkMessage> messages();
    // Whether some message contains text.
    static bool contains(const std::string& text);
    static void clear();
};
