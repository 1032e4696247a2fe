/*
 * Turns a .NET binary object stream into a Graph and a Graph back into a stream. Reader goes
 * through the records once from front to back, filing libraries, class layouts and strings under
 * their ids as they come, so a later record can name an earlier one; references are checked after
 * the last record. Writer starts at the root, hands out ids as it meets things and keeps a queue
 * of the objects still to be written, while value-type objects go inside their owner's record.
 * Reader reports trouble by throwing Failure, which Read turns into an error text.
 */
#include "engine/formats/Nrbf.h"

#include <bit>
#include <cstring>
#include <deque>
#include <set>
#include <tuple>
#include <unordered_map>

namespace velmora::nrbf {

// Scans the layout in order and returns the value at the same index, so the first of two equal
// names wins. An object with fewer values than members is searched only as far as its values go.
const Value* Object::Find(std::string_view member) const {
    if (!cls)
        return nullptr;
    for (size_t i = 0; i < cls->members.size() && i < values.size(); ++i)
        if (cls->members[i].name == member)
            return &values[i];
    return nullptr;
}

const Object* Graph::Get(std::int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

namespace {

// Nesting of value-type objects inside each other; real records nest one level.
constexpr int kMaxDepth = 32;
// Caps the member vector, which is sized before any name is read; a Member takes far more memory
// than the two stream bytes it is checked against.
constexpr std::uint32_t kMaxMembers = 4096;

// A size of 0 means unsupported. Reader tests for it before it reads a value, because Raw(0) would
// consume nothing and the value's bytes would be taken for the next item.
int PrimitiveSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;  // Char, Decimal, Null, String: not handled
    }
}

}  // namespace

std::string ValidUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        // The top bits of the first byte give the length: 0xE2 is 1110 0010, so three bytes. A
        // continuation byte, or 0xF8 and above, gives 0 and is refused.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= in.size();
        std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc >> 6) != 2)
                ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (ok) {
            // Smallest code point that needs each length, indexed by len. C0 AF decodes to 0x2F,
            // below 0x80, so it is refused as an overlong form; surrogates and anything past
            // 0x10FFFF go too.
            static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only the one byte is skipped, so those behind a bad lead byte are tried again as
            // starts of their own: C0 AF gives two replacement characters.
            ++i;
        }
    }
    return out;
}

namespace {

struct Failure {
    std::string what;
};

// Good for one Run, which moves the graph out. The bytes are only viewed, so they must stay alive
// until Run returns.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    Graph Run() {
        if (Byte() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
            Fail("stream does not start with a header record");
        graph_.root = Int32();
        Int32();  // header id
        std::int32_t major = Int32();
        std::int32_t minor = Int32();
        if (major != 1 || minor != 0)
            Fail("unknown format version");

        for (;;) {
            auto type = static_cast<RecordType>(Byte());
            switch (type) {
                case RecordType::MessageEnd:
                    // Forward references can be judged only now that no more records follow; bytes
                    // behind MessageEnd are not read.
                    Resolve();
                    return std::move(graph_);
                case RecordType::BinaryLibrary:
                    Library();
                    break;
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithId:
                    ClassRecord(type, 0);
                    break;
                case RecordType::BinaryObjectString: {
                    // Read in its own statement, because the order in which arguments are
                    // evaluated is unspecified and the id must come off the stream first.
                    std::int32_t id = Int32();
                    AddString(id, String());
                    break;
                }
                default:
                    Unsupported(type);
            }
        }
    }

  private:
    [[noreturn]] static void Fail(std::string what) { throw Failure{std::move(what)}; }
    [[noreturn]] static void Unsupported(RecordType t) {
        Fail("unsupported record type " + std::to_string(static_cast<int>(t)));
    }

    // pos_ moves only after Need has passed, so it does not exceed the size and the subtraction
    // cannot wrap.
    size_t Left() const { return in_.size() - pos_; }
    void Need(size_t n) const {
        if (Left() < n)
            Fail("stream ends early");
    }
    std::uint8_t Byte() {
        Need(1);
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    // Puts the value together byte by byte, low byte first, whatever the byte order of the host:
    // 2C 01 00 00 gives 0x12C, or 300. Size may be at most 8.
    std::uint64_t Raw(int size) {
        Need(size);
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in_[pos_ + i])) << (8 * i);
        pos_ += size;
        return v;
    }
    std::int32_t Int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Raw(4))); }

    // Length-prefixed string: the length in 7-bit groups, low group first, at most
    // five bytes.
    std::string String() {
        std::uint32_t length = 0;
        // For AC 02 the first byte gives 0x2C and has its top bit set, the second adds 2 << 7, so
        // the length is 44 + 256 = 300.
        for (int shift = 0;; shift += 7) {
            if (shift > 28)
                Fail("string length is too long");
            std::uint8_t b = Byte();
            // The fifth byte starts at bit 28, so only its low three bits fit a non-negative
            // 32-bit length; a top bit still set brings shift to 35 and fails above.
            if (shift == 28 && (b & 0x78))
                Fail("string length is too long");
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                break;
        }
        Need(length);
        std::string s = ValidUtf8(in_.substr(pos_, length));
        // Moves by the length in the stream, not by s.size(): each replaced byte grows to three.
        pos_ += length;
        return s;
    }

    void Library() {
        std::int32_t id = Int32();
        std::string name = String();
        if (!libraries_.emplace(id, std::move(name)).second)
            Fail("library id used twice");
    }

    // Objects and strings share one set of ids. Negative ones pass, since value-type objects carry
    // them.
    void ClaimId(std::int32_t id) {
        if (id == 0)
            Fail("object id 0");
        if (!ids_.insert(id).second)
            Fail("object id used twice");
    }

    void AddString(std::int32_t id, std::string s) {
        ClaimId(id);
        strings_.emplace(id, std::move(s));
    }

    // Reads the extra data that some member types have after the type bytes. The element type of a
    // PrimitiveArray is not checked, because such a member can only hold a null or a reference.
    MemberType TypeInfo(BinaryType binary) {
        MemberType t;
        t.binary = binary;
        switch (binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                t.primitive = static_cast<PrimitiveType>(Byte());
                if (binary == BinaryType::Primitive && PrimitiveSize(t.primitive) == 0)
                    Fail("unsupported primitive type " + std::to_string(int(t.primitive)));
                break;
            case BinaryType::SystemClass:
                t.className = String();
                break;
            case BinaryType::Class: {
                t.className = String();
                std::int32_t lib = Int32();
                auto it = libraries_.find(lib);
                if (it == libraries_.end())
                    Fail("class member names an unknown library");
                t.library = it->second;
                break;
            }
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray:
                break;
            default:
                Fail("unknown member type " + std::to_string(int(binary)));
        }
        return t;
    }

    // Reads a class record (the record type byte already read) and its member values;
    // returns the object's id.
    std::int32_t ClassRecord(RecordType type, int depth) {
        // ClassRecord and MemberValue call each other, so this bounds the stack that a stream can
        // use up.
        if (depth > kMaxDepth)
            Fail("objects nest too deeply");
        std::int32_t id = Int32();
        std::shared_ptr<const ClassInfo> cls;
        if (type == RecordType::ClassWithId) {
            std::int32_t metadata = Int32();
            auto it = layouts_.find(metadata);
            if (it == layouts_.end())
                Fail("class-id record names an unknown class");
            cls = it->second;
        } else {
            auto info = std::make_shared<ClassInfo>();
            info->name = String();
            std::int32_t count = Int32();
            // Each member needs at least a name byte and a type byte.
            if (count < 0 || static_cast<std::uint32_t>(count) > kMaxMembers ||
                static_cast<size_t>(count) * 2 > Left())
                Fail("bad member count");
            // The members come in three runs: all names, all type bytes, then the extra data. An
            // Int32 and a String member have type bytes 00 01, followed by a single 08 for the
            // first.
            info->members.resize(count);
            for (auto& m : info->members)
                m.name = String();
            std::vector<BinaryType> binaries(count);
            for (auto& b : binaries)
                b = static_cast<BinaryType>(Byte());
            for (std::int32_t i = 0; i < count; ++i)
                info->members[i].type = TypeInfo(binaries[i]);
            if (type == RecordType::ClassWithMembersAndTypes) {
                std::int32_t lib = Int32();
                auto it = libraries_.find(lib);
                if (it == libraries_.end())
                    Fail("class names an unknown library");
                info->library = it->second;
            }
            cls = info;
        }
        // Must precede the member values: a nested record may name this layout, and a nested
        // object that repeats the id is refused.
        ClaimId(id);
        // Filed for class-id records as well, so a later one may name any earlier object of the
        // class. The ClassInfo itself is shared.
        layouts_.emplace(id, cls);

        Object obj;
        obj.cls = cls;
        obj.valueType = depth > 0;
        obj.values.reserve(cls->members.size());
        for (const Member& m : cls->members)
            obj.values.push_back(MemberValue(m.type, depth));
        // Nested objects are already in the map by now, as reading the values put them there.
        // ClaimId has ruled out a second object under this id.
        graph_.objects.emplace(id, std::move(obj));
        return id;
    }

    // Primitive values have no record byte and their type comes from the layout; anything else
    // starts with a record type. The loop goes round again only after a library record.
    Value MemberValue(const MemberType& t, int depth) {
        if (t.binary == BinaryType::Primitive)
            return Primitive(t.primitive);
        for (;;) {
            auto type = static_cast<RecordType>(Byte());
            switch (type) {
                case RecordType::BinaryLibrary:
                    Library();  // may precede the record that first needs it
                    continue;
                case RecordType::ObjectNull:
                    return Null{};
                case RecordType::MemberReference: {
                    std::int32_t ref = Int32();
                    references_.push_back(ref);
                    return ObjectRef{ref};
                }
                case RecordType::BinaryObjectString: {
                    if (t.binary != BinaryType::String && t.binary != BinaryType::Object)
                        Fail("string where an object was expected");
                    std::int32_t id = Int32();
                    std::string s = String();
                    AddString(id, s);
                    return s;
                }
                case RecordType::MemberPrimitiveTyped: {
                    if (t.binary != BinaryType::Object)
                        Fail("primitive where an object was expected");
                    auto p = static_cast<PrimitiveType>(Byte());
                    if (PrimitiveSize(p) == 0)
                        Fail("unsupported primitive type");
                    return Primitive(p);
                }
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithId:
                    if (t.binary != BinaryType::Class && t.binary != BinaryType::SystemClass &&
                        t.binary != BinaryType::Object)
                        Fail("object where another kind of value was expected");
                    return ObjectRef{ClassRecord(type, depth + 1)};
                default:
                    Unsupported(type);
            }
        }
    }

    // Three types get an alternative of their own in Value; the others keep the bits with no sign
    // extension, so an SByte of -1 is stored as 0xFF.
    Value Primitive(PrimitiveType p) {
        std::uint64_t bits = Raw(PrimitiveSize(p));
        switch (p) {
            case PrimitiveType::Boolean:
                return bits != 0;
            case PrimitiveType::Int32:
                return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
            case PrimitiveType::Single:
                return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            default:
                return OtherPrimitive{p, bits};
        }
    }

    // Member references may point forward; they are checked once everything is read,
    // and references to strings become the strings themselves.
    void Resolve() {
        for (std::int32_t ref : references_)
            if (!ids_.count(ref))
                Fail("reference to a missing object");
        if (!graph_.objects.count(graph_.root))
            Fail("the root object is missing");
        if (strings_.empty())
            return;
        for (auto& [id, obj] : graph_.objects)
            for (Value& v : obj.values)
                if (auto* r = std::get_if<ObjectRef>(&v)) {
                    // r points into v, so it must not be used after the assignment below.
                    auto it = strings_.find(r->id);
                    if (it != strings_.end())
                        v = it->second;
                }
    }

    std::string_view in_;
    size_t pos_ = 0;
    Graph graph_;
    std::unordered_map<std::int32_t, std::string> libraries_;
    std::unordered_map<std::int32_t, std::shared_ptr<const ClassInfo>> layouts_;
    std::unordered_map<std::int32_t, std::string> strings_;
    std::set<std::int32_t> ids_;
    std::vector<std::int32_t> references_;
};

// ---------------------------------------------------------------------------------

class Writer {
  public:
    explicit Writer(const Graph& g) : graph_(g) {}

    std::string Run() {
        const Object* root = graph_.Root();
        if (!root || !root->cls)
            return {};
        // Asked for before anything else, so the root gets id 1.
        std::int32_t rootId = GetId(ObjectKey(graph_.root), false).first;
        Byte(RecordType::SerializedStreamHeader);
        Int32(rootId);
        Int32(-1);
        Int32(1);
        Int32(0);
        queue_.push_back({graph_.root, rootId});
        // First in, first out: if the root refers to A and B, and A to C, the order is root, A, B,
        // C. Objects met while writing join the end.
        while (!queue_.empty()) {
            auto [key, id] = queue_.front();
            queue_.pop_front();
            const Object* obj = graph_.Get(key);
            if (!obj || !obj->cls)
                continue;
            WriteObject(*obj, id, 0);
        }
        Byte(RecordType::MessageEnd);
        return std::move(out_);
    }

  private:
    // Identity of what gets an id: a graph object, a string's text, or a library name.
    enum class KeyKind { Object, String, Library };
    struct Key {
        KeyKind kind;
        std::int32_t object = 0;
        std::string text;
        bool operator==(const Key&) const = default;
    };
    static Key ObjectKey(std::int32_t id) { return {KeyKind::Object, id, {}}; }

    // Mirrors the serialiser's id generator: every request moves the counter on, a
    // value type takes a negative id without being remembered, and asking again for
    // the thing asked for last returns its id without moving the counter.
    std::pair<std::int32_t, bool> GetId(const Key& key, bool valueType) {
        // Two neighbouring members with the same string are one such case: the second leaves no
        // gap in the ids.
        if (havePrevious_ && previous_ == key)
            return {previousId_, false};
        if (valueType)
            return {-(current_++), false};
        // Used up even if the key is known, which leaves a gap. With current_ at 5, a string that
        // got 3 earlier and was not asked for last still gets 3, and the next new thing gets 6.
        std::int32_t candidate = current_++;
        auto [it, isNew] = known_.try_emplace({key.kind, key.object, key.text}, candidate);
        std::int32_t id = it->second;
        previous_ = key;
        previousId_ = id;
        havePrevious_ = true;
        return {id, isNew};
    }

    // An empty name gives 0, which marks a system class. A new name gets an id and its library
    // record is written at once; later requests find it in libraryIds_ and leave the counter
    // alone.
    std::int32_t LibraryId(const std::string& library) {
        if (library.empty())
            return 0;
        auto it = libraryIds_.find(library);
        if (it != libraryIds_.end())
            return it->second;
        std::int32_t id = GetId({KeyKind::Library, 0, library}, false).first;
        libraryIds_.emplace(library, id);
        Byte(RecordType::BinaryLibrary);
        Int32(id);
        String(library);
        return id;
    }

    void WriteObject(const Object& obj, std::int32_t id, int depth) {
        const ClassInfo& cls = *obj.cls;
        std::int32_t libId = LibraryId(cls.library);
        // The serialiser looks up the library of every class-typed member before it
        // writes the record, so a new library appears ahead of it.
        for (size_t i = 0; i < cls.members.size(); ++i) {
            const MemberType& t = cls.members[i].type;
            if (t.binary == BinaryType::Class) {
                const Object* target = nullptr;
                if (i < obj.values.size())
                    if (auto* r = std::get_if<ObjectRef>(&obj.values[i]))
                        target = graph_.Get(r->id);
                LibraryId(target && target->cls ? target->cls->library : t.library);
            }
        }

        // The name alone is not enough: a class-id record is written only if every member's name
        // and type match the first layout seen under that name. Other layouts are spelled out in
        // full and not kept.
        auto known = layouts_.find(cls.name);
        if (known != layouts_.end() && known->second.first == cls.members) {
            Byte(RecordType::ClassWithId);
            Int32(id);
            Int32(known->second.second);
        } else {
            Byte(libId > 0 ? RecordType::ClassWithMembersAndTypes
                           : RecordType::SystemClassWithMembersAndTypes);
            Int32(id);
            String(cls.name);
            Int32(static_cast<std::int32_t>(cls.members.size()));
            for (const Member& m : cls.members)
                String(m.name);
            for (const Member& m : cls.members)
                out_ += static_cast<char>(m.type.binary);
            for (const Member& m : cls.members)
                TypeInfo(m.type);
            if (libId > 0)
                Int32(libId);
            // Done before the member values, so that a nested object of the same class can already
            // use it.
            if (known == layouts_.end())
                layouts_.emplace(cls.name, std::make_pair(cls.members, id));
        }

        for (size_t i = 0; i < cls.members.size(); ++i) {
            // A missing value counts as Null, so the record still holds something for that member.
            // The temporary lives as long as v.
            const Value& v = i < obj.values.size() ? obj.values[i] : Value{Null{}};
            MemberValue(cls.members[i].type, v, depth);
        }
    }

    void TypeInfo(const MemberType& t) {
        switch (t.binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                out_ += static_cast<char>(t.primitive);
                break;
            case BinaryType::SystemClass:
                String(t.className);
                break;
            case BinaryType::Class:
                String(t.className);
                Int32(LibraryId(t.library));
                break;
            default:
                break;
        }
    }

    void MemberValue(const MemberType& t, const Value& v, int depth) {
        if (t.binary == BinaryType::Primitive) {
            Primitive(t.primitive, v);
            return;
        }
        if (std::holds_alternative<Null>(v)) {
            Byte(RecordType::ObjectNull);
            return;
        }
        if (auto* s = std::get_if<std::string>(&v)) {
            auto [id, isNew] = GetId({KeyKind::String, 0, *s}, false);
            if (isNew) {
                Byte(RecordType::BinaryObjectString);
                Int32(id);
                String(*s);
            } else {
                Byte(RecordType::MemberReference);
                Int32(id);
            }
            return;
        }
        if (auto* r = std::get_if<ObjectRef>(&v)) {
            const Object* target = graph_.Get(r->id);
            // At depth 31 a value type still nests to 32, the deepest Reader accepts; at 32 a null
            // is written, which also ends a value type that contains itself.
            if (!target || !target->cls || depth >= kMaxDepth) {
                Byte(RecordType::ObjectNull);
                return;
            }
            auto [id, isNew] = GetId(ObjectKey(r->id), target->valueType);
            if (target->valueType) {
                WriteObject(*target, id, depth + 1);
            } else {
                // Queued only on first sight, so a cycle of references comes to an end.
                if (isNew)
                    queue_.push_back({r->id, id});
                Byte(RecordType::MemberReference);
                Int32(id);
            }
            return;
        }
        Byte(RecordType::ObjectNull);  // primitives in object-typed members: not written
    }

    // The declared type sets the width, not the kind held in v. A value with no number in it, such
    // as Null, becomes zero bytes.
    void Primitive(PrimitiveType p, const Value& v) {
        std::uint64_t bits = 0;
        if (auto* b = std::get_if<bool>(&v))
            bits = *b ? 1 : 0;
        else if (auto* i = std::get_if<std::int32_t>(&v))
            bits = static_cast<std::uint32_t>(*i);
        else if (auto* f = std::get_if<float>(&v))
            bits = std::bit_cast<std::uint32_t>(*f);
        else if (auto* o = std::get_if<OtherPrimitive>(&v))
            bits = o->bits;
        int size = PrimitiveSize(p);
        for (int k = 0; k < size; ++k)
            out_ += static_cast<char>((bits >> (8 * k)) & 0xFF);
    }

    void Byte(RecordType t) { out_ += static_cast<char>(t); }
    void Int32(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k)
            out_ += static_cast<char>((u >> (8 * k)) & 0xFF);
    }
    void String(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // Runs at least once, so an empty string still gets its length byte 00. A length of 300
        // gives AC, then 02.
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            if (n)
                b |= 0x80;
            out_ += static_cast<char>(b);
        } while (n);
        out_ += s;
    }

    const Graph& graph_;
    std::string out_;
    std::int32_t current_ = 1;
    Key previous_{};
    std::int32_t previousId_ = 0;
    bool havePrevious_ = false;
    std::map<std::tuple<KeyKind, std::int32_t, std::string>, std::int32_t> known_;
    std::map<std::string, std::int32_t> libraryIds_;
    std::map<std::string, std::pair<std::vector<Member>, std::int32_t>> layouts_;
    std::deque<std::pair<std::int32_t, std::int32_t>> queue_;  // graph id, stream id
};

}  // namespace

// A failure leaves no half-read graph behind: the result holds either the graph or the reason.
ReadResult Read(std::string_view bytes) {
    try {
        return {Reader(bytes).Run(), {}};
    } catch (const Failure& f) {
        return {std::nullopt, f.what};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, "out of memory"};
    }
}

// Gives an empty string if the root is missing or has no class.
std::string Write(const Graph& graph) {
    return Writer(graph).Run();
}

}  // namespace velmora::nrbf
