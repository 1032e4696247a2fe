#pragma once

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/formats/Nrbf.h"

namespace velmora {

// A record that CryptedFileSaver can keep: it turns itself into an object graph and
// back, and refuses a graph whose root is some other type.
template <typename T>
concept BinaryRecord = requires(const T& record, const nrbf::Graph& graph) {
    { record.ToNrbf() } -> std::same_as<nrbf::Graph>;
    { T::FromNrbf(graph) } -> std::same_as<std::optional<T>>;
};

// Keeps one record in a file as a binary object-graph stream. Despite the name,
// nothing is enciphered.
class CryptedFileSaver {
  public:
    // Our record takes under a kilobyte; anything past this is not one of ours, and
    // refusing it before reading keeps a hostile file from costing memory (the reader
    // holds a few dozen bytes per input byte at worst).
    static constexpr std::size_t kMaxFileSize = 64 * 1024;

    static bool IsFileExists(const std::filesystem::path& path);

    // Replaces the file atomically (temporary file, then rename), so an interrupted
    // save leaves the previous file whole. False when it could not be written.
    template <BinaryRecord T>
    static bool SaveFileWithBinaryFormater(const std::filesystem::path& path, const T& record) {
        return WriteStream(path, nrbf::Write(record.ToNrbf()));
    }

    // None for a missing, unreadable, oversized or malformed file and for a stream
    // whose top object is another type. Never throws.
    template <BinaryRecord T>
    static std::optional<T> LoadFileWithBinaryFormater(const std::filesystem::path& path) {
        auto graph = ReadStream(path);
        if (!graph)
            return std::nullopt;
        return T::FromNrbf(*graph);
    }

    // Decodes a stream already in memory; the reason for a refusal goes to `error`.
    template <BinaryRecord T>
    static std::optional<T> FromBytes(std::string_view bytes, std::string* error = nullptr) {
        auto result = nrbf::Read(bytes);
        if (!result.graph) {
            if (error)
                *error = result.error;
            return std::nullopt;
        }
        auto record = T::FromNrbf(*result.graph);
        if (!record && error)
            *error = "the stream holds another kind of record";
        return record;
    }

  private:
    static bool WriteStream(const std::filesystem::path& path, std::string_view bytes);
    static std::optional<nrbf::Graph> ReadStream(const std::filesystem::path& path);
};

}  // namespace velmora
