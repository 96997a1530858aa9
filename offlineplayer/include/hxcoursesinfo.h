#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>

class HxCourseNode;
class HxCoursesInfoPrivate;

// The bought courses ("newapi/courses.html"): the top-level course list
// and, per course, its chapters under section titles (one per catalogue
// path, in the order the sorted chapters first show each path). Every
// usable reply is written to the store in one transaction; without a ticket
// the lists are rebuilt from the store. An unusable reply changes nothing.
class HxCoursesInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *courseModel READ courseModel CONSTANT)
    Q_PROPERTY(HxCourseNode *activeCourse READ activeCourse WRITE setActiveCourse NOTIFY activeCourseChanged)

public:
    explicit HxCoursesInfo(QObject *parent = nullptr);
    ~HxCoursesInfo() override;

    QAbstractListModel *courseModel() const;
    HxCourseNode *activeCourse() const;
    void setActiveCourse(HxCourseNode *course);

    // The reply handling without the network: what onDownloadCoursesFinished()
    // does with a body (for the benchmark and the fuzz target).
    void handleReplyBody(const QByteArray &body);

Q_SIGNALS:
    void activeCourseChanged();

public Q_SLOTS:
    void downloadCourses(const QString &id);
    void downloadCourses();
    void refreshCourseList();
    void onDownloadCoursesFinished();
    void onDownloadCoursesError();

private:
    QScopedPointer<HxCoursesInfoPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxCoursesInfo)
};
