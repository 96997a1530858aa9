#pragma once

#include <QLoggingCategory>

// SDP texts carry ICE passwords and DTLS fingerprints: they are logged by
// type and length only, never as text.
Q_DECLARE_LOGGING_CATEGORY(lcConmic)
