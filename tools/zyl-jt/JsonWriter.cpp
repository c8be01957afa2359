#include "tools/zyl-jt/JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace zyljt
{

void JsonWriter::value(double v)
{
    separate();
    if (!std::isfinite(v))
    {
        out_ << "null";
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    out_ << text;
}

void JsonWriter::quoted(const std::string& s)
{
    out_ << '"';
    for (unsigned char c : s)
    {
        switch (c)
        {
        case '"':
            out_ << "\\\"";
            break;
        case '\\':
            out_ << "\\\\";
            break;
        case '\n':
            out_ << "\\n";
            break;
        case '\r':
            out_ << "\\r";
            break;
        case '\t':
            out_ << "\\t";
            break;
        default:
            if (c < 0x20)
            {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out_ << esc;
            }
            else
                out_ << static_cast<char>(c);
        }
    }
    out_ << '"';
}

} // namespace zyljt
