/*
 * Hands the text's bytes unchanged to Sha1 and returns the hex digest.
 */
#include "game/content/HashStringGenerator.h"

#include "engine/formats/Sha1.h"

namespace velmora {

std::string HashStringGenerator::GenerateSHA1Hash(std::string_view text) {
    return Sha1::Hex(text);
}

}  // namespace velmora
