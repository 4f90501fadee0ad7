#pragma once
/// @file
/// Events: method pointers that a form resource binds by the handler's name.
/// A handler is a Q_INVOKABLE member of the form with the event's parameters;
/// code may also assign any callable.

#include "SysUtils.h"

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <functional>
#include <type_traits>

class TEventBase {
public:
    virtual ~TEventBase() = default;
    /// Binds the event to the Q_INVOKABLE method `handlerName` of `target`.
    /// Returns false with a reason when there is no such method or its
    /// parameters do not fit the event.
    virtual bool BindHandler(QObject* target, const String& handlerName, String& error) = 0;
    virtual void Clear() = 0;
    virtual bool Assigned() const = 0;
    /// The name of the handler bound from a form resource; empty otherwise.
    const String& HandlerName() const { return FHandlerName; }

protected:
    String FHandlerName;
};

template <class... Args> class TEvent : public TEventBase {
public:
    using Function = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent& other) {
        FFunction = other.FFunction;
        FHandlerName = other.FHandlerName;
        return *this;
    }
    template <class F, class = std::enable_if_t<std::is_invocable_v<F, Args...>>>
    TEvent& operator=(F&& function) {
        FFunction = Function(std::forward<F>(function));
        FHandlerName.clear();
        return *this;
    }
    TEvent& operator=(std::nullptr_t) {
        Clear();
        return *this;
    }

    /// Binds to a member function of an object, as `OnClick = {this, &TForm1::Click}` would.
    template <class C> void Bind(C* object, void (C::*method)(Args...)) {
        FFunction = [object, method](Args... args) {
            (object->*method)(std::forward<Args>(args)...);
        };
        FHandlerName.clear();
    }

    explicit operator bool() const { return bool(FFunction); }
    bool Assigned() const override { return bool(FFunction); }
    void Clear() override {
        FFunction = nullptr;
        FHandlerName.clear();
    }

    void operator()(Args... args) const {
        if (FFunction) FFunction(std::forward<Args>(args)...);
    }

    bool BindHandler(QObject* target, const String& handlerName, String& error) override {
        const QMetaObject* meta = target->metaObject();
        const QByteArray name = handlerName.toUtf8();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.name() != name) continue;
            if (m.parameterCount() != int(sizeof...(Args)) || !ParametersFit(m)) {
                error = QStringLiteral("Handler '%1' has the wrong parameters for this event (%2)")
                            .arg(handlerName, QString::fromLatin1(m.methodSignature()));
                return false;
            }
            const int index = m.methodIndex();
            QPointer<QObject> guard(target);
            FFunction = [guard, index](Args... args) {
                if (!guard) return;
                void* argv[] = {nullptr, const_cast<void*>(static_cast<const void*>(&args))...};
                QMetaObject::metacall(guard.data(), QMetaObject::InvokeMetaMethod, index, argv);
            };
            FHandlerName = handlerName;
            return true;
        }
        error = QStringLiteral("Handler '%1' not found on %2")
                    .arg(handlerName, QString::fromLatin1(meta->className()));
        return false;
    }

private:
    /// The handler's parameters must name the event's types; an in-out
    /// parameter (`bool& Accept`) must be a reference there too.
    static bool ParametersFit(const QMetaMethod& m) {
        const QMetaType expected[] = {QMetaType::fromType<std::remove_cvref_t<Args>>()...,
                                      QMetaType()};
        const bool outParam[] = {IsOutParam<Args>()..., false};
        const QList<QByteArray> names = m.parameterTypes();
        for (int i = 0; i < int(sizeof...(Args)); ++i) {
            QByteArray name = names[i];
            const bool isRef = name.endsWith('&');
            if (isRef != outParam[i]) return false;
            if (isRef) name.chop(1);
            if (name.startsWith("const ")) name = name.mid(6);
            const QMetaType actual = isRef ? QMetaType::fromName(name) : m.parameterMetaType(i);
            if (actual != expected[i] && !SamePointerFamily(actual, expected[i])) return false;
        }
        return true;
    }
    template <class A> static constexpr bool IsOutParam() {
        return std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    }
    /// A handler may take a base class pointer (`TObject* Sender`) where the
    /// event passes a more derived one.
    static bool SamePointerFamily(QMetaType handler, QMetaType event) {
        return (handler.flags() & QMetaType::PointerToQObject) &&
               (event.flags() & QMetaType::PointerToQObject) && handler.metaObject() &&
               event.metaObject() && event.metaObject()->inherits(handler.metaObject());
    }

    Function FFunction;
};
