/*
 * Does the file side of keeping records: writing goes through an atomic replace, and reading
 * yields an object graph only when size, read and parse all succeed.
 */
#include "game/content/CryptedFileSaver.h"

#include <system_error>

#include "engine/io/Files.h"

namespace velmora {

bool CryptedFileSaver::IsFileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool CryptedFileSaver::WriteStream(const std::filesystem::path& path, std::string_view bytes) {
    return Files::WriteAtomic(path, bytes);
}

std::optional<nrbf::Graph> CryptedFileSaver::ReadStream(const std::filesystem::path& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileSize)
        return std::nullopt;
    auto bytes = Files::ReadAll(path);
    // Checked again on the bytes themselves, since the file can grow after its size was asked.
    if (!bytes || bytes->size() > kMaxFileSize)
        return std::nullopt;
    auto result = nrbf::Read(*bytes);
    return std::move(result.graph);
}

}  // namespace velmora
