// One game of the maker's cross-promotion catalogue, and the reader that
// turns a downloaded catalogue body into the list of games to promote.
//
// The catalogue is outside data: the reader never trusts it. A body that is
// not a JSON object with a "data" list gives no games; within the list, an
// entry whose values are missing, of the wrong kind, over the length caps, or
// whose addresses the game would not open is left out. Each problem is one
// log line; an entry that is left out keeps its place in the numbering, so
// `id` is always the entry's index in the received list.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct AppData {
  /// Index of the entry in the received "data" list (0-based, counting left-out entries).
  int id = 0;
  /// Rating; read but not shown.
  float star = 0.0f;
  std::string name;
  std::string description;
  /// Store page of the game (http, https or the store's own scheme).
  std::string linkDownload;
  /// Logo picture, at least 200 x 200 pixels (http or https).
  std::string linkLogo;
  /// Banner picture, at least 320 x 156 pixels (http or https).
  std::string linkBanner;
};

/// Bounds on what one catalogue may hold.
struct CatalogueLimits {
  /// Entries read from "data"; the rest are ignored (one log line).
  size_t maxEntries = 100;
  /// Bytes of UTF-8 in a name and in a description.
  size_t maxNameBytes = 120;
  size_t maxDescriptionBytes = 1000;
  /// Bytes in each address.
  size_t maxAddressBytes = 2048;
};

/// Reads a catalogue body into `out` (cleared first): the games in catalogue
/// order, leaving out broken entries and those named exactly `nameApp`.
/// `json`, when given, receives the parsed document (null when it does not
/// parse). With `base` (the catalogue's own web address), picture addresses
/// without a scheme are read relative to it, so a catalogue shipped beside
/// its pictures can name them "logo.png". Returns false when the body as a
/// whole is unusable.
bool ParseCatalogue(std::string_view body, const std::string& nameApp, std::vector<AppData>& out,
                    nlohmann::json* json = nullptr, const CatalogueLimits& limits = {}, std::string_view base = {});

/// `address` read relative to the web address `base`: unchanged when it has
/// a scheme of its own or `base` is not a web address; "/x" from the
/// origin's root, "//host/x" on the base's scheme, anything else beside the
/// base's last path segment ("a/b.png" against "https://h/m/c.json" gives
/// "https://h/m/a/b.png").
std::string ResolveAddress(std::string_view base, std::string_view address);
