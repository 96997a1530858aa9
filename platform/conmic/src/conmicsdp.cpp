/*
 * Edits the ICE candidates of a parsed GstSDPMessage in place and turns descriptions and
 * candidates into compact JSON and back. Candidate texts may come with or without a leading "a=";
 * one helper strips it and another picks out the address, so the loopback test, the SDP editing
 * and the JSON work on one form. No state is kept between calls, and the message stays the
 * caller's.
 */
#include "conmicsdp.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <sstream>

namespace conmic {

namespace {

const char *const loopback = "127.0.0.1";

// The fifth field of a candidate is its address.
std::string candidateAddress(const std::string &candidate)
{
    std::istringstream fields(candidate);
    std::string field;
    for (int i = 0; i < 5 && fields >> field; ++i) {
        if (i == 4)
            return field;
    }
    return {};
}

std::string withoutPrefix(const std::string &candidate)
{
    const std::string prefix = "a=";
    return candidate.compare(0, prefix.size(), prefix) == 0 ? candidate.substr(prefix.size()) : candidate;
}

} // namespace

bool isLoopbackCandidate(const std::string &candidate)
{
    return candidateAddress(withoutPrefix(candidate)) == loopback;
}

void keepLoopbackCandidates(GstSDPMessage *sdp)
{
    for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
        // The getter returns a pointer into the message itself, so edits through the cast change
        // the message.
        auto *media = const_cast<GstSDPMedia *>(gst_sdp_message_get_media(sdp, m));
        // Counts down because a removal shifts the later attributes forward; counting up would
        // skip the one after it. The test before the decrement ends the loop at 0 without wrapping
        // the unsigned index.
        for (guint a = gst_sdp_media_attributes_len(media); a-- > 0;) {
            const GstSDPAttribute *attribute = gst_sdp_media_get_attribute(media, a);
            if (g_strcmp0(attribute->key, "candidate") != 0 || !attribute->value)
                continue;
            if (candidateAddress(std::string("candidate:") + attribute->value) != loopback)
                gst_sdp_media_remove_attribute(media, a);
        }
    }
}

void addCandidates(GstSDPMessage *sdp, const std::map<unsigned, std::vector<std::string>> &candidates)
{
    for (const auto &entry : candidates) {
        // With two media, candidates for index 2 have no place to go and are passed over.
        if (entry.first >= gst_sdp_message_medias_len(sdp))
            continue;
        auto *media = const_cast<GstSDPMedia *>(gst_sdp_message_get_media(sdp, entry.first));
        for (const std::string &candidate : entry.second) {
            const std::string line = withoutPrefix(candidate);
            const std::string prefix = "candidate:";
            if (line.compare(0, prefix.size(), prefix) != 0)
                continue;
            const std::string value = line.substr(prefix.size());
            bool present = false;
            // Compares the whole text, so one differing character makes another candidate. A
            // candidate given twice is added once, because the second round finds the first.
            for (guint a = 0; a < gst_sdp_media_attributes_len(media) && !present; ++a) {
                const GstSDPAttribute *attribute = gst_sdp_media_get_attribute(media, a);
                present = g_strcmp0(attribute->key, "candidate") == 0
                    && value == (attribute->value ? attribute->value : "");
            }
            if (!present)
                gst_sdp_media_add_attribute(media, "candidate", value.c_str());
        }
    }
}

std::string mediaId(const GstSDPMessage *sdp, unsigned mediaIndex)
{
    if (mediaIndex >= gst_sdp_message_medias_len(sdp))
        return {};
    const char *mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(sdp, mediaIndex), "mid");
    return mid ? mid : "";
}

std::string sdpJson(const std::string &sdp, const std::string &type)
{
    QJsonObject object;
    object.insert(QStringLiteral("sdp"), QString::fromStdString(sdp));
    object.insert(QStringLiteral("type"), QString::fromStdString(type));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string candidateJson(const std::string &candidate, const std::string &mid, unsigned mediaIndex)
{
    QJsonObject object;
    object.insert(QStringLiteral("candidate"), QString::fromStdString(withoutPrefix(candidate)));
    object.insert(QStringLiteral("sdpMid"), QString::fromStdString(mid));
    // QJsonValue has no unsigned constructor, and the cast settles which one is used.
    object.insert(QStringLiteral("sdpMLineIndex"), int(mediaIndex));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

bool parseSdpJson(const char *json, std::string &sdp, std::string &type)
{
    if (!json)
        return false;
    // Broken JSON or an array gives an empty object, which then fails the string checks. The
    // outputs are written after both checks, so they keep their values on failure.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("sdp")).isString() || !object.value(QStringLiteral("type")).isString())
        return false;
    sdp = object.value(QStringLiteral("sdp")).toString().toStdString();
    type = object.value(QStringLiteral("type")).toString().toStdString();
    return true;
}

} // namespace conmic
