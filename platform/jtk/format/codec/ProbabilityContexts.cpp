#include "platform/jtk/format/codec/ProbabilityContexts.h"

#include "platform/jtk/format/codec/ArithmeticCoder16.h"

#include <algorithm>

namespace jt
{

namespace
{

// More entries than this in one table is no real encoder's output; it would only make the
// decoders slow.
constexpr uint32_t kMaxEntries = 1u << 16;

bool readTable(BitReader& bits, bool first, int32_t& minValue, unsigned& valueBits,
               std::vector<ContextEntry>& table, std::string& error)
{
    uint32_t n = 0, bs = 0, bo = 0, bn = 0, bv = valueBits, mv = 0;
    bool ok = bits.bits(32, n) && bits.bits(6, bs) && bits.bits(6, bo);
    if (ok && first)
        ok = bits.bits(6, bv);
    ok = ok && bits.bits(6, bn);
    if (ok && first)
        ok = bits.bits(32, mv);
    if (!ok)
    {
        error = "probability context table header runs past the end of the data";
        return false;
    }
    if (bs > 32 || bo > 32 || bv > 32 || bn > 32)
    {
        error = "probability context field width above 32 bits";
        return false;
    }
    if (first)
    {
        minValue = static_cast<int32_t>(mv);
        valueBits = bv;
    }
    uint64_t entryBits = uint64_t(bs) + bo + bn + (first ? bv : 0);
    if (n > kMaxEntries || (entryBits == 0 && n > 1) ||
        (entryBits != 0 && n > bits.remaining() / entryBits))
    {
        error = "probability context entry count " + std::to_string(n) + " does not fit the packet";
        return false;
    }
    table.resize(n);
    for (auto& e : table)
    {
        uint32_t sym = 0, occ = 0, val = 0, next = 0;
        bits.bits(bs, sym);
        bits.bits(bo, occ);
        if (first)
            bits.bits(bv, val);
        bits.bits(bn, next);
        e.symbol = static_cast<int32_t>(sym - 2u);
        e.occurrences = occ;
        e.value = static_cast<int32_t>(val + static_cast<uint32_t>(minValue));
        e.nextContext = next;
    }
    return true;
}

// Emits what one decoded entry stands for and returns the next context.
bool emit(const EntropyInput& in, size_t ctx, const ContextEntry& e, size_t& oobNext,
          std::vector<int32_t>& out, size_t& nextCtx, std::string& error)
{
    if (e.symbol == kEscapeSymbol)
    {
        if (ctx == 0)
        {
            if (oobNext >= in.outOfBand->size())
            {
                error = "escape symbol without an out-of-band value left";
                return false;
            }
            out.push_back((*in.outOfBand)[oobNext++]);
        }
    }
    else
    {
        out.push_back(e.value);
    }
    if (out.size() > in.valueCount)
    {
        error = "packet decodes to more values than its count of " + std::to_string(in.valueCount);
        return false;
    }
    nextCtx = in.contexts->tables.size() > 1 ? e.nextContext : 0;
    if (nextCtx >= in.contexts->tables.size())
    {
        error = "entry names context " + std::to_string(nextCtx) + " of " +
                std::to_string(in.contexts->tables.size());
        return false;
    }
    return true;
}

// Huffman tree over one table, built with the heap discipline the producers use (the tree's
// shape depends on how ties are broken, so this must match them exactly).
struct HuffmanTree
{
    struct Node
    {
        uint64_t count = 0;
        int left = -1, right = -1;
        int entry = -1;
    };
    std::vector<Node> nodes;
    int root = -1;

    void build(const std::vector<ContextEntry>& table)
    {
        nodes.clear();
        std::vector<int> heap(1, -1); // 1-based
        auto cnt = [&](int n) { return nodes[static_cast<size_t>(n)].count; };
        auto insert = [&](int n)
        {
            heap.push_back(n);
            size_t i = heap.size() - 1;
            while (i > 1 && cnt(heap[i / 2]) > cnt(n))
            {
                heap[i] = heap[i / 2];
                i /= 2;
            }
            heap[i] = n;
        };
        auto extract = [&]()
        {
            int top = heap[1];
            int y = heap.back();
            heap.pop_back();
            size_t n = heap.size() - 1;
            if (n == 0)
                return top;
            size_t i = 1;
            while (2 * i <= n)
            {
                size_t c = 2 * i;
                if (c + 1 <= n && cnt(heap[c]) > cnt(heap[c + 1]))
                    ++c;
                if (cnt(y) < cnt(heap[c]))
                    break;
                heap[i] = heap[c];
                i = c;
            }
            heap[i] = y;
            return top;
        };
        for (size_t j = 0; j < table.size(); ++j)
        {
            nodes.push_back({table[j].occurrences, -1, -1, static_cast<int>(j)});
            insert(static_cast<int>(nodes.size() - 1));
        }
        while (heap.size() > 2)
        {
            int a = extract();
            int b = extract();
            nodes.push_back({cnt(a) + cnt(b), a, b, -1});
            insert(static_cast<int>(nodes.size() - 1));
        }
        root = heap.size() > 1 ? heap[1] : -1;
    }
};

} // namespace

bool ReadProbabilityContexts(FieldReader& in, ProbabilityContexts& contexts)
{
    uint8_t tableCount = in.u8("probability context table count");
    if (!in.ok())
        return false;
    if (tableCount != 1 && tableCount != 2)
        return in.fail("probability context table count " + std::to_string(tableCount) +
                       " (1 or 2 expected)");
    BitReader bits(in.cursor(), uint64_t(in.remaining()) * 8);
    contexts.tables.assign(tableCount, {});
    int32_t minValue = 0;
    unsigned valueBits = 0;
    std::string error;
    for (size_t t = 0; t < tableCount; ++t)
    {
        if (!readTable(bits, t == 0, minValue, valueBits, contexts.tables[t], error))
            return in.fail(error);
    }
    // The second table has no values of its own: it takes them from the first table's entry
    // with the same symbol.
    if (tableCount == 2)
    {
        for (auto& e : contexts.tables[1])
        {
            for (const auto& f : contexts.tables[0])
            {
                if (f.symbol == e.symbol)
                {
                    e.value = f.value;
                    break;
                }
            }
        }
    }
    bits.alignToByte();
    return in.skip(static_cast<size_t>(bits.position() / 8), "probability contexts");
}

bool HuffmanCodes(const std::vector<ContextEntry>& table, std::vector<uint64_t>& codes,
                  std::vector<uint8_t>& lengths)
{
    codes.assign(table.size(), 0);
    lengths.assign(table.size(), 1);
    if (table.size() <= 1)
        return !table.empty();
    HuffmanTree tree;
    tree.build(table);
    // Depth first from the root, each node with the code that leads to it.
    struct Step
    {
        int node;
        uint64_t code;
        uint8_t length;
    };
    std::vector<Step> stack{{tree.root, 0, 0}};
    while (!stack.empty())
    {
        const Step s = stack.back();
        stack.pop_back();
        const HuffmanTree::Node& n = tree.nodes[static_cast<size_t>(s.node)];
        if (n.entry >= 0)
        {
            codes[static_cast<size_t>(n.entry)] = s.code;
            lengths[static_cast<size_t>(n.entry)] = s.length;
            continue;
        }
        if (s.length >= 56)
            return false;
        stack.push_back({n.left, (s.code << 1) | 1u, static_cast<uint8_t>(s.length + 1)});
        stack.push_back({n.right, s.code << 1, static_cast<uint8_t>(s.length + 1)});
    }
    return true;
}

bool DecodeHuffman(const EntropyInput& in, std::vector<int32_t>& out, std::string& error)
{
    const auto& tables = in.contexts->tables;
    std::vector<HuffmanTree> trees(tables.size());
    for (size_t t = 0; t < tables.size(); ++t)
    {
        if (tables[t].empty())
        {
            error = "Huffman context table " + std::to_string(t) + " is empty";
            return false;
        }
        trees[t].build(tables[t]);
    }
    size_t ctx = 0, oobNext = 0;
    BitReader& code = *in.code;
    while (code.remaining() > 0)
    {
        const HuffmanTree& tree = trees[ctx];
        int n = tree.root;
        uint32_t b = 0;
        if (tree.nodes[static_cast<size_t>(n)].entry >= 0)
        {
            code.bit(b); // a one-entry table: every code is one bit long
        }
        else
        {
            while (tree.nodes[static_cast<size_t>(n)].entry < 0)
            {
                if (!code.bit(b))
                {
                    error = "Huffman code text ends inside a code";
                    return false;
                }
                const auto& node = tree.nodes[static_cast<size_t>(n)];
                n = b ? node.left : node.right;
            }
        }
        const ContextEntry& e =
            tables[ctx][static_cast<size_t>(tree.nodes[static_cast<size_t>(n)].entry)];
        if (!emit(in, ctx, e, oobNext, out, ctx, error))
            return false;
    }
    return true;
}

bool DecodeArithmetic(const EntropyInput& in, std::vector<int32_t>& out, std::string& error)
{
    const auto& tables = in.contexts->tables;
    std::vector<std::vector<uint64_t>> cum(tables.size());
    for (size_t t = 0; t < tables.size(); ++t)
    {
        cum[t].assign(tables[t].size() + 1, 0);
        for (size_t j = 0; j < tables[t].size(); ++j)
            cum[t][j + 1] = cum[t][j] + tables[t][j].occurrences;
        if (cum[t].back() == 0)
        {
            error = "arithmetic context table " + std::to_string(t) + " has no occurrences";
            return false;
        }
    }
    ArithmeticDecoder16<BitReader> coder(*in.code);
    size_t ctx = 0, oobNext = 0;
    for (uint64_t s = 0; s < in.symbolCount; ++s)
    {
        const auto& c = cum[ctx];
        const uint64_t total = c.back();
        uint64_t scaled = 0;
        if (!coder.target(total, scaled))
        {
            error = "arithmetic code leaves its interval";
            return false;
        }
        if (scaled >= total)
        {
            error = "arithmetic code lies outside its table";
            return false;
        }
        const size_t j =
            static_cast<size_t>(std::upper_bound(c.begin(), c.end(), scaled) - c.begin()) - 1;
        if (!coder.decode(c[j], c[j + 1], total))
        {
            error = coder.failure();
            return false;
        }
        if (!emit(in, ctx, tables[ctx][j], oobNext, out, ctx, error))
            return false;
    }
    return true;
}

} // namespace jt
