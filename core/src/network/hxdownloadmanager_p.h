/*
 * Holds the network access manager that a download manager owns and lends to its tasks.
 */
#pragma once

#include "hxdownloadmanager.h"

#include <QNetworkAccessManager>

class HxDownloadManagerPrivate
{
    Q_DECLARE_PUBLIC(HxDownloadManager)

public:
    explicit HxDownloadManagerPrivate(HxDownloadManager *q);

    HxDownloadManager *const q_ptr;
    std::unique_ptr<QNetworkAccessManager> manager;
};
