#pragma once

#include "hxmemorymonitor.h"

#include <hxsysinfo.h>

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>

class HxMemoryMonitorPrivate
{
public:
    // What the address rule looks at of one network interface.
    struct Adapter
    {
        QString humanReadableName;
        QNetworkInterface::InterfaceFlags flags;
        QList<QHostAddress> addresses;
    };

    explicit HxMemoryMonitorPrivate(HxMemoryMonitor *q)
        : q_ptr(q)
    {
    }
    virtual ~HxMemoryMonitorPrivate() = default;

    static HxMemoryMonitorPrivate *get(HxMemoryMonitor *q) { return q->d_func(); }

    static QList<qint64> processIds();
    // "1,234,567" for byte counts in the reports.
    static QString groupDigits(qint64 n);
    // The IPv4 address of the last qualifying adapter that has one, else
    // `current`.
    static QString pickAddress(const QList<Adapter> &adapters, const QString &current);
    static QList<Adapter> systemAdapters();
    // The system report is written at or below this much available memory,
    // the process report at or above this working set.
    static bool isSystemMemoryLow(uint64_t availablePhysical);
    static bool isProcessMemoryHigh(uint64_t workingSet);

    // The whole-machine rate needs a first reading to count from.
    void openProcessorQuery();

    void sampleDisk();
    bool sampleMemory(const QList<qint64> &ids);
    void sampleProcessor();
    void sampleProgramProcessor(const QList<qint64> &ids);
    void sampleNameServer();
    void sampleAddress();

    HxMemoryMonitor *const q_ptr;
    Q_DECLARE_PUBLIC(HxMemoryMonitor)
    int reportTimer = 0;
    int systemReportTimer = 0;
    int sampleTimer = 0;
    uint32_t previousTick = 0;
    QHash<qint64, uint64_t> previousTotals;
    int cpuValue = 0;
    int mivonCpuValue = 0;
    int diskValue = 0;
    int ramValue = 0;
    double ramUsed = 0.0;
    double mivonRamValue = 0.0;
    double mivonRamUsed = 0.0;
    QString ip;
    QString dns;
    bool processorQueryOpen = false;
    HxSysInfo::ProcessorTimes processorBase;
};
