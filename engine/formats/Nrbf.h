#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::nrbf {

// The .NET binary object-graph format (MS-NRBF), as far as class records with
// primitive, string, class-typed and enum-typed members go. The reader keeps the
// graph generic; callers map the root object onto their own record.

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// The declared type of one member.
struct MemberType {
    BinaryType binary = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray
    std::string className;                           // SystemClass and Class
    std::string library;                             // Class: the defining library

    bool operator==(const MemberType&) const = default;
};

struct Member {
    std::string name;
    MemberType type;
    bool operator==(const Member&) const = default;
};

// A class layout. An empty library means a system (core library) class.
struct ClassInfo {
    std::string name;
    std::string library;
    std::vector<Member> members;
};

struct Null {
    bool operator==(const Null&) const = default;
};
// A class object of the graph, by its object id.
struct ObjectRef {
    std::int32_t id;
    bool operator==(const ObjectRef&) const = default;
};
// A primitive other than Boolean, Int32 and Single, kept as its raw little-endian bits.
struct OtherPrimitive {
    PrimitiveType type;
    std::uint64_t bits;
    bool operator==(const OtherPrimitive&) const = default;
};

using Value = std::variant<Null, bool, std::int32_t, float, std::string, ObjectRef, OtherPrimitive>;

struct Object {
    std::shared_ptr<const ClassInfo> cls;
    std::vector<Value> values;  // one per member, in member order
    // Value-type objects (enums, structs) are written inside their owner's record.
    bool valueType = false;

    const Value* Find(std::string_view member) const;
};

struct Graph {
    std::int32_t root = 0;
    std::map<std::int32_t, Object> objects;

    const Object* Get(std::int32_t id) const;
    const Object* Root() const { return Get(root); }
};

struct ReadResult {
    std::optional<Graph> graph;
    std::string error;  // why the stream was refused, when graph is empty
};

// The text with invalid UTF-8 sequences replaced by U+FFFD, the way the .NET
// decoder reads the strings of a stream.
std::string ValidUtf8(std::string_view text);

// Reads one graph. Refuses (never throws) record types it does not handle, streams
// that end early, references to objects that are not there, ids used twice and
// nesting deeper than a few dozen levels. Every count and length is checked against
// the bytes that are left, so allocation stays proportional to the input.
ReadResult Read(std::string_view bytes);

// Writes a graph the way the .NET serialiser writes it: the same record kinds, the
// same object ids (including their gaps), strings with equal text shared through a
// member reference, value-type objects nested in place, a repeated class layout
// written as a class-id record. Objects are visited from the root. Arrays and
// object-typed members holding primitives are not written.
std::string Write(const Graph& graph);

}  // namespace velmora::nrbf
