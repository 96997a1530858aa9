#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxMemoryMonitorPrivate;

// The machine's and this program's load, sampled once a second while
// started, for the stream window's status text; every 30 s a memory report
// goes to the log when memory runs high ("Hx.MemoryMonitor").
//
// The program's processes are all processes named "MivonLiveTV" (every
// route of the client). Processor shares are percent of the whole machine;
// memory figures come from the processes' resident sets. Values of a figure
// whose source cannot be read stay as they were. GUI thread only.
class HxMemoryMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int cpuValue READ cpuValue NOTIFY cpuValueChanged)
    Q_PROPERTY(int mivonCpuValue READ mivonCpuValue NOTIFY mivonCpuValueChanged)
    Q_PROPERTY(int diskValue READ diskValue NOTIFY diskValueChanged)
    Q_PROPERTY(int ramValue READ ramValue NOTIFY ramValueChanged)
    Q_PROPERTY(double ramUsed READ ramUsed NOTIFY ramUsedChanged)
    Q_PROPERTY(double mivonRamValue READ mivonRamValue NOTIFY mivonRamValueChanged)
    Q_PROPERTY(double mivonRamUsed READ mivonRamUsed NOTIFY mivonRamUsedChanged)
    Q_PROPERTY(QString ip READ ip NOTIFY ipChanged)
    Q_PROPERTY(QString dns READ dns NOTIFY dnsChanged)

public:
    explicit HxMemoryMonitor(QObject *parent = nullptr);
    ~HxMemoryMonitor() override;

    int cpuValue() const; // percent
    int mivonCpuValue() const; // percent of the machine
    int diskValue() const; // percent of "/" in use
    int ramValue() const; // percent of physical memory in use
    double ramUsed() const; // GiB
    double mivonRamValue() const; // percent of physical memory
    double mivonRamUsed() const; // MiB
    QString ip() const;
    QString dns() const;

public Q_SLOTS:
    void start();
    void stop();
    void dumpMyMemoryInfo();
    void dumpAllMemoryInfo();
    void dumpRtDeviceInfo();
    void dumpSystemMemoryInfo();

Q_SIGNALS:
    void cpuValueChanged();
    void mivonCpuValueChanged();
    void diskValueChanged();
    void ramValueChanged();
    void ramUsedChanged();
    void mivonRamValueChanged();
    void mivonRamUsedChanged();
    void ipChanged();
    void dnsChanged();

protected:
    HxMemoryMonitor(HxMemoryMonitorPrivate &dd, QObject *parent);
    void timerEvent(QTimerEvent *event) override;

private:
    QScopedPointer<HxMemoryMonitorPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxMemoryMonitor)
};
