#pragma once

#include <optional>
#include <string>

namespace velmora {

// Settings of the game server client that are not per language.
//
// The integrity salt of progress saves comes from the shipped resource "ServerClient"
// ([integrity] salt); velmora-server must be started with the same value.
//
// The server address is the localized "serverURL" entry of the string tables. On a
// desktop, the environment variable VELMORA_SERVER_URL replaces it (the run script
// points the game at the server it has just started); it is read once, on first use.
namespace ServerClientSettings {

std::string IntegritySalt();
// Tests and tools; nullopt goes back to the shipped value.
void SetIntegritySalt(std::optional<std::string> salt);

// The address that replaces the string-table entry, if any.
std::optional<std::string> ServerUrlOverride();
// An explicit setting (nullopt included) wins over the environment.
void SetServerUrlOverride(std::optional<std::string> url);

}  // namespace ServerClientSettings
}  // namespace velmora
