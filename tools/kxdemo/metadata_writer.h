#pragma once

// The analyser's stream written to a file in a form a real analyser or camera sends, for a player
// to play beside a video: JSON lines (docs/feed-json.md) or an ONVIF metadata stream.

#include "kx_scene.h"

#include <cstdint>
#include <optional>
#include <string>

enum class MetadataForm { JsonLines, Onvif };

// By the file's extension: .jsonl or .json for JSON lines, .xml for ONVIF; none for others.
std::optional<MetadataForm> metadataFormOf(const std::string& path);

// Frames 0 .. lastFrame, every `every`th, timed from frame 0 at the scene's frame rate. JSON lines
// carry every record field that is drawn. ONVIF carries what its schema has: faces, humans and
// vehicles with their box, ids and likelihood (the score), and the motion cells; names, colours,
// labels and shelf goods have no place in it. False, with `error`, when the file cannot be written.
bool writeMetadata(const kxscene::Scene& scene, uint32_t lastFrame, uint32_t every,
                   const std::string& path, std::string& error);
