#pragma once

#include <gst/sdp/sdp.h>

#include <map>
#include <string>
#include <vector>

// SDP and JSON texts as this library exchanges them.
namespace conmic {

// Whether an ICE candidate ("candidate:..." or "a=candidate:...") names the
// loopback address, the only one this build talks to.
bool isLoopbackCandidate(const std::string &candidate);

// Drops every candidate of another address from all media of the message.
void keepLoopbackCandidates(GstSDPMessage *sdp);
// Adds the given candidates ("candidate:..." texts, by media index) to their
// media, unless a media already lists them.
void addCandidates(GstSDPMessage *sdp, const std::map<unsigned, std::vector<std::string>> &candidates);
// The "mid" of a media, or "" when it has none.
std::string mediaId(const GstSDPMessage *sdp, unsigned mediaIndex);

// {"sdp": ..., "type": ...}, compact.
std::string sdpJson(const std::string &sdp, const std::string &type);
// {"candidate": ..., "sdpMid": ..., "sdpMLineIndex": ...}, compact.
std::string candidateJson(const std::string &candidate, const std::string &mid, unsigned mediaIndex);
// Reads {"sdp": ..., "type": ...}; false unless both are strings.
bool parseSdpJson(const char *json, std::string &sdp, std::string &type);

} // namespace conmic
