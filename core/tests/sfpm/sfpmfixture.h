/*
 * Builds the chain a proxy test needs, from short texts to the names a proxy shows. addPeople
 * turns the texts into Person objects in the people model, createProxy compiles QML that puts a
 * proxy over that model, and names reads the rows back through the proxy. Engine, model and
 * proxies live together in one SfpmFixture, which drops the proxies before it empties the model.
 */
#ifndef SFPMFIXTURE_H
#define SFPMFIXTURE_H

// What the proxy-model tests share: a person item like the chat room's, a
// list model of them, and a QML engine with the proxy types registered under
// a module of the tests' own.

#include <hxlistmodel.h>
#include <hxsortfilterproxymodel.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

// All properties share one notify signal, and each setter emits it even for an equal value, so one
// set makes bindings on the other properties look again too.
class Person : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY changed)
    Q_PROPERTY(QString userType READ userType WRITE setUserType NOTIFY changed)
    Q_PROPERTY(int isCall READ isCall WRITE setIsCall NOTIFY changed)
    Q_PROPERTY(int isHandsup READ isHandsup WRITE setIsHandsup NOTIFY changed)
    Q_PROPERTY(qint64 handsupTime READ handsupTime WRITE setHandsupTime NOTIFY changed)
    Q_PROPERTY(int age READ age WRITE setAge NOTIFY changed)
    Q_PROPERTY(Person *partner READ partner WRITE setPartner NOTIFY changed)

public:
    explicit Person(const QString &userName = QString(), QObject *parent = nullptr)
        : QObject(parent)
        , m_userName(userName)
    {
    }

    QString userName() const { return m_userName; }
    void setUserName(const QString &v) { m_userName = v, emit changed(); }
    QString userType() const { return m_userType; }
    void setUserType(const QString &v) { m_userType = v, emit changed(); }
    int isCall() const { return m_isCall; }
    void setIsCall(int v) { m_isCall = v, emit changed(); }
    int isHandsup() const { return m_isHandsup; }
    void setIsHandsup(int v) { m_isHandsup = v, emit changed(); }
    qint64 handsupTime() const { return m_handsupTime; }
    void setHandsupTime(qint64 v) { m_handsupTime = v, emit changed(); }
    int age() const { return m_age; }
    void setAge(int v) { m_age = v, emit changed(); }
    Person *partner() const { return m_partner; }
    void setPartner(Person *v) { m_partner = v, emit changed(); }

signals:
    void changed();

private:
    QString m_userName;
    QString m_userType;
    int m_isCall = 0;
    int m_isHandsup = 0;
    qint64 m_handsupTime = 0;
    int m_age = 0;
    // Not owned, and not reset when the partner is deleted.
    Person *m_partner = nullptr;
};

using PersonModel = HxListModel<Person>;
using hxsfpm::HxSortFilterProxyModel;

static const char SfpmTestUri[] = "HxTest.SortFilter";

class SfpmFixture
{
public:
    SfpmFixture()
    {
        // QML type registration lasts for the whole process, while a test program may build many
        // fixtures.
        static bool registered = false;
        if (!registered) {
            HxSortFilterProxyModel::qmlRegisterTypes(SfpmTestUri);
            registered = true;
        }
        engine.rootContext()->setContextProperty(QStringLiteral("people"), &people);
    }

    ~SfpmFixture()
    {
        proxies.clear(); // before the people they show
        people.clear();
    }

    // Rows "name:age", in the given order; every other property stays default.
    QList<Person *> addPeople(const QStringList &rows)
    {
        QList<Person *> added;
        for (const QString &row : rows) {
            // A text without a colon gives age 0, because value(1) is then an empty string.
            const QStringList parts = row.split(QLatin1Char(':'));
            auto *person = new Person(parts.value(0));
            person->setAge(parts.value(1).toInt());
            added.append(person);
        }
        people.append(added);
        return added;
    }

    // A proxy model made by QML over a model of the root context (`people`
    // unless told otherwise); `body` goes inside its braces.
    HxSortFilterProxyModel *createProxy(const QByteArray &body, const QByteArray &source = "people")
    {
        // The import has to name the same module as SfpmTestUri. The body is pasted in as it
        // stands, so it may also declare an id or properties.
        const QByteArray qml = "import HxTest.SortFilter 1.0\n"
                               "HxSortFilterProxyModel {\n    sourceModel: "
            + source + "\n" + body + "\n}\n";
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/sfpm/inline.qml")));
        QObject *object = component.create();
        // Broken QML ends here: its errors are printed and the caller gets null.
        if (!object) {
            qWarning().noquote() << component.errorString() << "in\n" << qml;
            return nullptr;
        }
        // create() leaves ownership to its caller. The object is stored before the cast, so it is
        // freed even if the cast gives null.
        proxies.emplace_back(object);
        return qobject_cast<HxSortFilterProxyModel *>(object);
    }

    // The user names of the proxy's rows, top to bottom.
    static QStringList names(const QAbstractItemModel *proxy)
    {
        QStringList result;
        for (int row = 0; row < proxy->rowCount(); ++row)
            result.append(userNameAt(proxy, row));
        return result;
    }

    static QString userNameAt(const QAbstractItemModel *proxy, int row)
    {
        // The item comes through the proxy as a QObject pointer. A row without a Person shows up
        // as a marker in the comparison instead of crashing the test.
        const QVariant item = proxy->index(row, 0).data(Internals::HxListModel::ModelDataRole);
        auto *person = qobject_cast<Person *>(item.value<QObject *>());
        return person ? person->userName() : QStringLiteral("<null>");
    }

    QQmlEngine engine;
    PersonModel people;
    std::vector<std::unique_ptr<QObject>> proxies;
};

#endif // SFPMFIXTURE_H
