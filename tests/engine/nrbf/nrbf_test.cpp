/*
 * Builds binary object-graph streams byte by byte, passes them through Read and Write, and checks
 * the graph, the bytes or the error that comes out. Bytes appends the pieces of a record, and
 * BoxStream uses it to assemble one stream shared by the read, round-trip, truncation and bit-flip
 * tests, so a change there reaches all four. The writer is also tried on a graph made in code,
 * which is then read back. The other streams are malformed, nested too deep, or hold unusual
 * record orders and bad UTF-8; a refusal shows as a result whose graph tests false.
 */
#include "engine/formats/Nrbf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmora::nrbf {
namespace {

// Little-endian building blocks for hand-assembled streams.
struct Bytes {
    std::string s;
    // Returns itself so that a record reads as one chain. A chain on a temporary ends in .s, which
    // is copied before the temporary goes.
    Bytes& u8(int v) {
        s += static_cast<char>(v);
        return *this;
    }
    // The cast to unsigned comes before the shift, so a negative id gives its two's-complement
    // bytes: -4 becomes FC FF FF FF.
    Bytes& i32(std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            s += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
        return *this;
    }
    // The length goes first in groups of seven bits, lowest group first, with the top bit set
    // while more follow: 20 is the single byte 14 hex, 200 would be C8 01. The loop runs at least
    // once because an empty string still needs its zero byte.
    Bytes& str(std::string_view t) {
        auto n = static_cast<std::uint32_t>(t.size());
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            if (n)
                b |= 0x80;
            s += static_cast<char>(b);
        } while (n);
        s += t;
        return *this;
    }
    Bytes& raw(std::string_view t) {
        s += t;
        return *this;
    }
    // Record 0 holds the root object's id, the header id -1 and version 1.0. Passing a root that
    // no record defines gives the missing-root case.
    Bytes& header(std::int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    Bytes& library(std::int32_t id, std::string_view name) { return u8(12).i32(id).str(name); }
};

// A class "Box" in library 2 with {bool on, int n, float f, string a, string b, string c,
// Kind kind}, where Kind is an enum nested the way the .NET serialiser nests one.
Bytes BoxStream() {
    Bytes b;
    b.header().library(2, "Lib, Version=1.0.0.0");
    // Record 5 carries the full layout ahead of the values. Object id 1 is the root named in the
    // header, and 7 is the number of member names that follow.
    b.u8(5).i32(1).str("Box").i32(7);
    for (auto name : {"on", "n", "f", "a", "b", "c", "kind"})
        b.str(name);
    // One type byte per member, in the order of the names: 0 is a primitive, 1 a string, 4 a class
    // from a library.
    b.u8(0).u8(0).u8(0).u8(1).u8(1).u8(1).u8(4);
    // Strings need no further info, so this list is shorter than the one above: codes 1, 8 and 11
    // for bool, int32 and float, then the name and library of the enum.
    b.u8(1).u8(8).u8(11).str("Kind").i32(2);                 // additional infos
    b.i32(2);                                                // library of Box
    // The explicit length is needed because 0.75f is 3F400000, which starts with zero bytes in
    // little-endian order; from the bare literal the string would come out empty.
    b.u8(1).i32(7).raw(std::string("\x00\x00\x40\x3f", 4));  // on, n = 7, f = 0.75
    b.u8(6).i32(3).str("shared");                            // a
    b.u8(9).i32(3);                                          // b: same string
    b.u8(10);                                                // c: null
    // The enum sits in place as a class record of its own, with the one int32 member value__ = 2.
    // Its id is negative because it is a value type, and 4 is the next number after the string's
    // 3.
    b.u8(5).i32(-4).str("Kind").i32(1).str("value__").u8(0).u8(8).i32(2).i32(2);
    b.u8(11);
    return b;
}

TEST(NrbfReader, ReadsClassRecordWithEveryKindOfMember) {
    auto result = Read(BoxStream().s);
    ASSERT_TRUE(result.graph) << result.error;
    const Object* box = result.graph->Root();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->cls->name, "Box");
    EXPECT_EQ(box->cls->library, "Lib, Version=1.0.0.0");
    EXPECT_EQ(*box->Find("on"), Value(true));
    EXPECT_EQ(*box->Find("n"), Value(std::int32_t{7}));
    EXPECT_EQ(*box->Find("f"), Value(0.75f));
    EXPECT_EQ(*box->Find("a"), Value(std::string("shared")));
    EXPECT_EQ(*box->Find("b"), Value(std::string("shared")));  // member reference resolved
    EXPECT_EQ(*box->Find("c"), Value(Null{}));
    // The enum is not flattened to its number: the member holds a reference, and the object behind
    // it has to be fetched from the graph.
    auto kind = std::get<ObjectRef>(*box->Find("kind"));
    const Object* k = result.graph->Get(kind.id);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->valueType);
    EXPECT_EQ(k->cls->name, "Kind");
    EXPECT_EQ(*k->Find("value__"), Value(std::int32_t{2}));
}

TEST(NrbfWriter, WritesTheSameBytesItReads) {
    // The hand-assembled stream follows the serialiser's own id order, so writing the
    // graph back must give it byte for byte.
    auto original = BoxStream().s;
    auto result = Read(original);
    ASSERT_TRUE(result.graph) << result.error;
    EXPECT_EQ(Write(*result.graph), original);
}

// Two Items have equal contents but separate ids, and one of them is referenced twice, so the test
// tells sharing by identity from merging by value.
TEST(NrbfWriter, RepeatedLayoutBecomesClassIdAndObjectsAreQueued) {
    auto item = std::make_shared<ClassInfo>();
    item->name = "Item";
    item->library = "Lib";
    // A string member has neither a primitive code nor a class name in the stream, so the Int32
    // only fills the field.
    item->members = {{"label", {BinaryType::String, PrimitiveType::Int32, {}, {}}}};
    auto pair = std::make_shared<ClassInfo>();
    pair->name = "Pair";
    pair->library = "Lib";
    MemberType itemType{BinaryType::Class, PrimitiveType::Int32, "Item", "Lib"};
    pair->members = {{"first", itemType}, {"second", itemType}, {"again", itemType}};

    Graph g;
    g.root = 10;
    g.objects[10] = Object{pair, {ObjectRef{20}, ObjectRef{30}, ObjectRef{20}}};
    g.objects[20] = Object{item, {std::string("x")}};
    g.objects[30] = Object{item, {std::string("x")}};
    std::string bytes = Write(g);

    auto back = Read(bytes);
    ASSERT_TRUE(back.graph) << back.error;
    const Object* root = back.graph->Root();
    ASSERT_NE(root, nullptr);
    // The writer hands out ids of its own, so the objects are reached through the root's members
    // and not looked up as 20 and 30.
    auto first = std::get<ObjectRef>(*root->Find("first")).id;
    auto second = std::get<ObjectRef>(*root->Find("second")).id;
    EXPECT_NE(first, second);
    EXPECT_EQ(std::get<ObjectRef>(*root->Find("again")).id, first);  // same object, one copy
    EXPECT_EQ(*back.graph->Get(second)->Find("label"), Value(std::string("x")));
    // The second Item refers to the first one's layout instead of repeating it.
    EXPECT_NE(
        bytes.find(std::string("\x01", 1) + std::string("\x04\x00\x00\x00\x03\x00\x00\x00", 8)),
        std::string::npos);
    int names = 0;
    for (size_t at = bytes.find("Item"); at != std::string::npos; at = bytes.find("Item", at + 1))
        ++names;
    EXPECT_EQ(names, 4);  // three member types and one class record
}

TEST(NrbfReader, LibraryMayAppearBetweenMemberValues) {
    Bytes ok;
    ok.header().library(2, "A").library(3, "B");
    // The member is declared as Inner from library 3, and the closing 2 is the library of Outer
    // itself.
    ok.u8(5).i32(1).str("Outer").i32(1).str("inner").u8(4).str("Inner").i32(3).i32(2);
    // This record stands where the value of inner is due. The reader has to take it in and go on
    // waiting for the value.
    ok.library(4, "C");
    ok.u8(5).i32(-5).str("Inner").i32(1).str("value__").u8(0).u8(8).i32(4).i32(5);
    ok.u8(11);
    auto r2 = Read(ok.s);
    ASSERT_TRUE(r2.graph) << r2.error;
    auto inner = std::get<ObjectRef>(*r2.graph->Root()->Find("inner"));
    // The value's own record names library 4, and that wins over the library 3 in the member's
    // declaration.
    EXPECT_EQ(r2.graph->Get(inner.id)->cls->library, "C");
}

TEST(NrbfReader, RefusesMalformedStreamsWithAReason) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Sizes in the input must not be believed: the prefix FF FF 7F announces 2097151 bytes with
    // none behind it, and a class claims 1000000 members where the stream ends. A length prefix
    // may take five bytes at most, so the one with six is refused whatever its value.
    std::vector<Case> cases = {
        {"empty", ""},
        {"not a header", Bytes().u8(12).s},
        {"wrong version", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).u8(11).s},
        {"no message end", Bytes().header().library(2, "L").s},
        {"root missing", Bytes().header(5).u8(11).s},
        {"array record", Bytes().header().u8(16).i32(1).i32(0).u8(11).s},
        {"untyped class record", Bytes().header().u8(3).i32(1).str("X").i32(0).i32(2).u8(11).s},
        {"method call", Bytes().header().u8(21).s},
        {"unknown library", Bytes().header().u8(5).i32(1).str("X").i32(0).i32(9).u8(11).s},
        {"class-id without layout", Bytes().header().u8(1).i32(1).i32(7).u8(11).s},
        {"dangling reference", Bytes()
                                   .header()
                                   .library(2, "L")
                                   .u8(5)
                                   .i32(1)
                                   .str("X")
                                   .i32(1)
                                   .str("s")
                                   .u8(1)
                                   .i32(2)
                                   .u8(9)
                                   .i32(42)
                                   .u8(11)
                                   .s},
        {"id used twice",
         Bytes().header().library(2, "L").u8(6).i32(1).str("a").u8(6).i32(1).str("b").u8(11).s},
        {"negative member count", Bytes().header().library(2, "L").u8(5).i32(1).str("X").i32(-1).s},
        {"member count beyond the input",
         Bytes().header().library(2, "L").u8(5).i32(1).str("X").i32(1000000).s},
        {"string longer than the input",
         Bytes().header().u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0x7F).s},
        {"length prefix of six bytes",
         Bytes().header().u8(6).i32(1).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0x01).s},
        {"char primitive", Bytes()
                               .header()
                               .library(2, "L")
                               .u8(5)
                               .i32(1)
                               .str("X")
                               .i32(1)
                               .str("c")
                               .u8(0)
                               .u8(3)
                               .i32(2)
                               .u8(65)
                               .u8(11)
                               .s},
        {"string in a primitive slot's place", Bytes()
                                                   .header()
                                                   .library(2, "L")
                                                   .u8(5)
                                                   .i32(1)
                                                   .str("X")
                                                   .i32(1)
                                                   .str("o")
                                                   .u8(4)
                                                   .str("Y")
                                                   .i32(2)
                                                   .i32(2)
                                                   .u8(6)
                                                   .i32(3)
                                                   .str("s")
                                                   .u8(11)
                                                   .s},
    };
    for (const auto& c : cases) {
        auto r = Read(c.bytes);
        EXPECT_FALSE(r.graph) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(NrbfReader, DeepNestingIsRefusedNotRecursedInto) {
    // Each level is a value type holding the next one.
    Bytes b;
    b.header().library(2, "L");
    // The search moves on by one character from each hit, so it reaches the next occurrence
    // instead of finding the same one again.
    const int depth = 5000;
    for (int i = 0; i < depth; ++i) {
        // The root has id 1 and the levels below it count -3, -4 and on to -5001. Starting at -3
        // passes over the number 2, which the library already uses.
        b.u8(5).i32(i == 0 ? 1 : -(i + 2)).str("N").i32(1).str("next").u8(4).str("N").i32(2).i32(2);
    }
    // A null closes the innermost level and the end record follows, so the stream is complete and
    // its depth is what has to get it refused.
    b.u8(10);
    b.u8(11);
    auto r = Read(b.s);
    EXPECT_FALSE(r.graph);
    // Checking the wording makes sure that the depth limit stopped the read, and not some other
    // error on the way.
    EXPECT_NE(r.error.find("deep"), std::string::npos);
}

TEST(NrbfReader, EveryTruncationAndEveryByteFlipIsHandled) {
    const std::string good = BoxStream().s;
    // The longest prefix lacks just the end record, and even that one must be refused although
    // every value has arrived.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(Read(good.substr(0, n)).graph) << n;
    // Flips may still give a valid graph (a changed number); they must never crash,
    // read past the end or hang.
    for (size_t i = 0; i < good.size(); ++i) {
        // One bit is flipped at a time in a fresh copy, so damage never adds up. The result is
        // dropped because either outcome is allowed.
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
            (void)Read(bad);
        }
    }
}

TEST(NrbfReader, InvalidUtf8InStringsReadsAsReplacementCharacters) {
    Bytes b;
    b.header().u8(6).i32(1).str("a\xC3").u8(11);
    // Root is a string, not an object: refused, but the string itself must not break
    // anything. Put it in a class to see it.
    Bytes c;
    c.header().library(2, "L").u8(5).i32(1).str("X").i32(1).str("s").u8(1).i32(2);
    // FF can start no character, and C3 opens a two-byte one that the bracket does not continue.
    // Each becomes one replacement character, while the bracket itself is kept.
    c.u8(6).i32(3).str("ok\xFF\xC3(").u8(11);
    auto r = Read(c.s);
    ASSERT_TRUE(r.graph) << r.error;
    EXPECT_EQ(*r.graph->Root()->Find("s"), Value(std::string("ok\xEF\xBF\xBD\xEF\xBF\xBD(")));
    EXPECT_FALSE(Read(b.s).graph);
}

TEST(NrbfUtf8, KeepsValidTextAndReplacesEachBadByte) {
    // Characters of one, two and four bytes must pass through unchanged.
    EXPECT_EQ(ValidUtf8("zażółć \xF0\x9F\x98\x80"), "zażółć \xF0\x9F\x98\x80");
    // Decoded without care, these two bytes would give a plain slash.
    EXPECT_EQ(ValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
    EXPECT_EQ(ValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

}  // namespace
}  // namespace velmora::nrbf
