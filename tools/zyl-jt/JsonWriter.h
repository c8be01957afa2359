// JsonWriter: writes one JSON document to a stream, for the tool's --json output.
//
// Values are written as they come; the writer keeps track of commas and escapes strings
// (control characters as \u00XX, bytes above 0x7F passed through as the UTF-8 they are).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zyljt
{

class JsonWriter
{
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next value in an object.
    void key(const std::string& k)
    {
        separate();
        quoted(k);
        out_ << ':';
        afterKey_ = true;
    }
    void value(const std::string& s)
    {
        separate();
        quoted(s);
    }
    void value(const char* s) { value(std::string(s)); }
    void value(uint64_t v)
    {
        separate();
        out_ << v;
    }
    void value(int v)
    {
        separate();
        out_ << v;
    }
    void value(double v);
    void value(bool v)
    {
        separate();
        out_ << (v ? "true" : "false");
    }
    void null()
    {
        separate();
        out_ << "null";
    }

private:
    void open(char c)
    {
        separate();
        out_ << c;
        first_.push_back(true);
    }
    void close(char c)
    {
        out_ << c;
        first_.pop_back();
    }
    void separate()
    {
        if (afterKey_)
        {
            afterKey_ = false;
            return;
        }
        if (!first_.empty())
        {
            if (!first_.back())
                out_ << ',';
            first_.back() = false;
        }
    }
    void quoted(const std::string& s);

    std::ostream& out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

} // namespace zyljt
