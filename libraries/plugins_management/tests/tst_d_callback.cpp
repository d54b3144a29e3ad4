#include <plugins_management/bus/d_callback.h>

#include <QtTest>

#include <memory>

namespace {

class Base : public QObject
{
    Q_OBJECT

public:
    virtual bool handle(qulonglong id, QVariantMap &out)
    {
        out.insert(QStringLiteral("by"), QStringLiteral("base"));
        return id != 0;
    }
};

class Derived : public Base
{
    Q_OBJECT

public:
    bool handle(qulonglong id, QVariantMap &out) override
    {
        out.insert(QStringLiteral("by"), QStringLiteral("derived"));
        return id != 0;
    }
};

struct Plain
{
    int twice(int value) const { return 2 * value; }
};

using WorkerFunction = DCallback<bool(qulonglong, QVariantMap &)>;

} // namespace

class TestDCallback : public QObject
{
    Q_OBJECT

private slots:
    void emptyCallbacksAreNeverCalled();
    void boundMemberIsCalledAsOverridden();
    void callbackEndsWithItsObject();
    void callableWithAnOwner();
    void objectThatIsNoQObject();
};

void TestDCallback::emptyCallbacksAreNeverCalled()
{
    WorkerFunction none;
    QVERIFY(none.isEmpty());
    QVariantMap out;
    QCOMPARE(none(1, out), false);
    QVERIFY(out.isEmpty());

    Base *nullObject = nullptr;
    QVERIFY(WorkerFunction(nullObject, &Base::handle).isEmpty());
    QVERIFY(WorkerFunction(static_cast<Base *>(nullptr), static_cast<bool (Base::*)(qulonglong, QVariantMap &)>(nullptr))
                .isEmpty());
}

void TestDCallback::boundMemberIsCalledAsOverridden()
{
    Derived derived;
    const WorkerFunction function(static_cast<Base *>(&derived), &Base::handle);
    QVERIFY(!function.isEmpty());
    QCOMPARE(function.owner(), &derived);
    QVariantMap out;
    QVERIFY(function(7, out));
    QCOMPARE(out.value(QStringLiteral("by")).toString(), QStringLiteral("derived"));
}

void TestDCallback::callbackEndsWithItsObject()
{
    auto derived = std::make_unique<Derived>();
    const WorkerFunction function(derived.get(), &Derived::handle);
    const WorkerFunction copy = function;
    derived.reset();
    QVERIFY(function.isEmpty());
    QVERIFY(copy.isEmpty());
    QVERIFY(!copy.owner());
    QVariantMap out;
    QCOMPARE(copy(7, out), false);
}

void TestDCallback::callableWithAnOwner()
{
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    const DCallback<void(int)> counter(owner.get(), [&calls](int n) { calls += n; });
    counter(2);
    counter(3);
    QCOMPARE(calls, 5);
    owner.reset();
    counter(4);
    QCOMPARE(calls, 5);

    const DCallback<int(int)> unowned(nullptr, [](int n) { return n + 1; });
    QCOMPARE(unowned(1), 2);
}

void TestDCallback::objectThatIsNoQObject()
{
    const Plain plain;
    const DCallback<int(int)> twice(&plain, &Plain::twice);
    QVERIFY(!twice.isEmpty());
    QVERIFY(!twice.owner());
    QCOMPARE(twice(21), 42);
}

QTEST_GUILESS_MAIN(TestDCallback)
#include "tst_d_callback.moc"
