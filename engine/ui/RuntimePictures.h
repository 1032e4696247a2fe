#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace velmora {

// Pictures that arrive while the game runs (photos from the network), held in memory
// under a name that images use like a resource name. Only PNG and JPEG are taken,
// and only when their header gives a plausible size: a page of text or an error
// answer is never mistaken for a picture.
namespace RuntimePictures {

// False, and nothing stored, for bytes that are not a PNG or JPEG picture.
bool Add(const std::string& name, std::string bytes);
bool Has(std::string_view name);
// The stored bytes; null when there is no such picture.
const std::string* Bytes(std::string_view name);
std::optional<Vec2> Size(std::string_view name);
void Remove(std::string_view name);

// The size a PNG or JPEG header declares; none for anything else.
std::optional<Vec2> DeclaredSize(std::string_view bytes);

}  // namespace RuntimePictures
}  // namespace velmora
