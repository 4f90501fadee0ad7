/*
 * Loads a component tree from form text and saves one back. FormReader applies a parsed
 * TFormObject tree to an existing root. It creates the children and writes properties through Qt
 * meta-properties. It saves component references and event handler names until every component
 * exists. Only then does it clear csReading and call Loaded. Any failure deletes the components
 * this read created and rethrows. FormWriter walks the components the other way and builds a tree
 * for PrintForm, leaving out values equal to a declared default. Roots that load without error are
 * kept in a weak list, so FindGlobalComponent can resolve references such as Form2.Button1 across
 * roots.
 */
#include "FormStream.h"

#include <QFile>
#include <QPointer>

namespace {

// Entries are QPointers, so a destroyed root turns into a null entry instead of a dangling
// pointer.
std::vector<QPointer<TComponent>>& GlobalRoots() {
    static std::vector<QPointer<TComponent>> roots;
    return roots;
}

// Null entries are pruned first so the list does not grow with destroyed roots. A root that is
// already listed is not added twice when it loads again.
void AddGlobalRoot(TComponent* root) {
    auto& roots = GlobalRoots();
    roots.erase(
        std::remove_if(roots.begin(), roots.end(), [](const auto& p) { return p.isNull(); }),
        roots.end());
    for (const auto& p : roots)
        if (p == root) return;
    roots.emplace_back(root);
}

// A value from the form in the shape a special (non-Qt) property takes.
QVariant GenericVariant(const TFormValue& v) {
    // Idents become plain strings. A list converts only when every item is Text; any other item
    // kind makes the whole result an invalid QVariant.
    switch (v.kind) {
    case TFormValue::Integer:
        return QVariant(v.integer);
    case TFormValue::Float:
        return QVariant(v.number);
    case TFormValue::Text:
    case TFormValue::Ident:
        return QVariant(v.text);
    case TFormValue::Set:
        return QVariant(v.names);
    case TFormValue::Binary:
        return QVariant(v.bytes);
    case TFormValue::List: {
        QStringList list;
        for (const TFormValue& item : v.items) {
            if (item.kind != TFormValue::Text) return QVariant(); // only lists of strings are known
            list << item.text;
        }
        return QVariant(list);
    }
    }
    return {};
}

// Turns what WriteSpecialProperties reports into a form value. Bool becomes the ident True or
// False, and Int is widened to an Integer. Unhandled types give nullopt, and the writer skips
// them.
std::optional<TFormValue> GenericFormValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QStringList: {
        std::vector<TFormValue> items;
        for (const String& s : v.toStringList())
            items.push_back(TFormValue::FromText(s));
        return TFormValue::FromList(std::move(items));
    }
    case QMetaType::QByteArray:
        return TFormValue::FromBinary(v.toByteArray());
    case QMetaType::QString:
        return TFormValue::FromText(v.toString());
    case QMetaType::Bool:
        return TFormValue::FromIdent(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case QMetaType::Int:
    case QMetaType::LongLong:
        return TFormValue::FromInteger(v.toLongLong());
    case QMetaType::Double:
        return TFormValue::FromFloat(v.toDouble());
    default:
        return std::nullopt;
    }
}

class FormReader {
public:
    FormReader(TComponent* root, const String& resource) : FRoot(root), FResource(resource) {}

    void Read(const TFormObject& tree) {
        try {
            // The resource must describe the root's own class, compared with SameText, before
            // anything on the root changes.
            if (!SameText(tree.ClassName, FRoot->ClassName()))
                Fail(tree.Line, QStringLiteral("the resource describes a %1, not a %2")
                                    .arg(tree.ClassName, FRoot->ClassName()));
            FLoading.push_back(FRoot);
            BeginLoading(FRoot);
            if (!tree.Name.isEmpty())
                Guard(tree.Line, tree.Name, [&] { FRoot->SetName(tree.Name); });
            ApplyProperties(FRoot, tree);
            for (const auto& child : tree.Children)
                ReadChild(*child, FRoot);
            // References and events are handled only after every child exists, so a property may
            // name a component that appears later in the text.
            ResolveReferences();
            BindEvents();
            // csReading is cleared on every component before any Loaded call, so each Loaded sees
            // the whole tree in its final state.
            for (TComponent* c : FLoading)
                c->SetComponentStateItem(csReading, false);
            for (TComponent* c : FLoading)
                c->Loaded();
            // Only a root that loaded without error is registered for cross-root lookups.
            AddGlobalRoot(FRoot);
        } catch (...) {
            Undo();
            throw;
        }
    }

private:
    struct ReferenceFixup {
        // A QPointer, so a target object destroyed before fixups run is skipped instead of
        // written.
        QPointer<QObject> Target;
        QMetaProperty Prop;
        String Name;
        String Path;
        int Line;
    };
    struct EventFixup {
        TEventBase* Event;
        String Handler;
        String Path;
        int Line;
    };

    [[noreturn]] void Fail(int line, const String& message) const {
        throw EReadError(FormErrorText(FResource, line, message));
    }

    // Runs `step`; any failure becomes a read error naming the line and the property.
    template <class F> void Guard(int line, const String& what, F&& step) {
        try {
            step();
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            Fail(line, QStringLiteral("%1: %2").arg(what, e.Message()));
        } catch (const std::exception& e) {
            Fail(line, QStringLiteral("%1: %2").arg(what, QString::fromUtf8(e.what())));
        }
    }

    static void BeginLoading(TComponent* c) {
        c->SetComponentStateItem(csLoading, true);
        c->SetComponentStateItem(csReading, true);
    }

    void ReadChild(const TFormObject& node, TComponent* parent) {
        TComponent* component = nullptr;
        // Every component is owned by FRoot, however deep it sits; nesting is set separately
        // through SetParentComponent. The component enters FCreated right after creation, so Undo
        // deletes it even if SetName or SetParentComponent then fails.
        Guard(node.Line, node.Name.isEmpty() ? node.ClassName : node.Name, [&] {
            if (!FindClass(node.ClassName))
                Fail(node.Line, QStringLiteral("class %1 is not known").arg(node.ClassName));
            component = CreateComponent(node.ClassName, FRoot);
            FCreated.push_back(component);
            FLoading.push_back(component);
            BeginLoading(component);
            component->SetName(node.Name);
            component->SetParentComponent(parent);
        });
        ApplyProperties(component, node);
        for (const auto& child : node.Children)
            ReadChild(*child, component);
    }

    void ApplyProperties(TComponent* component, const TFormObject& node) {
        for (const TFormProperty& p : node.Properties) {
            // E.g. "property Button1.Font.Height", or the class name for an unnamed object.
            const String where = QStringLiteral("property %1.%2")
                                     .arg(node.Name.isEmpty() ? node.ClassName : node.Name, p.Path);
            Guard(p.Line, where, [&] { ApplyProperty(component, p, where); });
        }
    }

    void ApplyProperty(QObject* object, const TFormProperty& p, const String& where) {
        const QStringList segments = p.Path.split(QLatin1Char('.'));
        // Every segment but the last must be a sub-object property that holds an object. For
        // "Font.Height", Font is read and Height is then set on that object.
        for (int i = 0; i + 1 < segments.size(); ++i) {
            const QMetaProperty sub = GetPropInfo(object, segments[i]);
            if (!sub.isValid()) Fail(p.Line, QStringLiteral("%1 does not exist").arg(where));
            if (!IsSubObject(sub))
                Fail(p.Line,
                     QStringLiteral("%1: %2 has no properties of its own").arg(where, segments[i]));
            object = sub.read(object).value<QObject*>();
            if (!object)
                Fail(p.Line, QStringLiteral("%1: %2 is not assigned").arg(where, segments[i]));
        }
        const String name = segments.last();
        auto* persistent = qobject_cast<TPersistent*>(object);

        // Events are checked before meta-properties. The value must be a plain handler name, and
        // binding waits for BindEvents.
        if (TEventBase* event = persistent ? persistent->FindEvent(name) : nullptr) {
            if (p.Value.kind != TFormValue::Ident || p.Value.text.contains(QLatin1Char('.')))
                Fail(p.Line, QStringLiteral("%1: an event takes the name of a handler").arg(where));
            FEvents.push_back({event, p.Value.text, where, p.Line});
            return;
        }

        const QMetaProperty prop = GetPropInfo(object, name);
        if (!prop.isValid()) {
            String error;
            // ReadSpecialProperty returning true means it handled the name. Non-empty error text
            // then means it handled the name but failed.
            if (persistent &&
                persistent->ReadSpecialProperty(name, GenericVariant(p.Value), error)) {
                if (!error.isEmpty()) Fail(p.Line, QStringLiteral("%1: %2").arg(where, error));
                return;
            }
            Fail(p.Line, QStringLiteral("%1 does not exist").arg(where));
        }
        if (IsComponentReference(prop)) {
            if (p.Value.kind != TFormValue::Ident)
                Fail(p.Line, QStringLiteral("%1: a component name is expected").arg(where));
            // nil clears the reference at once. Any other name is saved for ResolveReferences,
            // because that component may not exist yet.
            if (SameText(p.Value.text, QStringLiteral("nil"))) {
                prop.write(object, QVariant::fromValue<QObject*>(nullptr));
                return;
            }
            FReferences.push_back({QPointer<QObject>(object), prop, p.Value.text, where, p.Line});
            return;
        }
        if (IsSubObject(prop))
            Fail(p.Line, QStringLiteral(
                             "%1: an object property takes its values one by one (%1.Name = ...)")
                             .arg(where));
        if (!prop.isWritable()) Fail(p.Line, QStringLiteral("%1 is read-only").arg(where));
        String error;
        // A non-empty error means the value does not fit the property's type. A false return from
        // write is a separate failure.
        const QVariant value = FormValueToVariant(prop, p.Value, error);
        if (!error.isEmpty()) Fail(p.Line, QStringLiteral("%1: %2").arg(where, error));
        if (!prop.write(object, value))
            Fail(p.Line, QStringLiteral("%1 cannot take this value").arg(where));
    }

    // The root's own name gives the root, and a plain name is searched among the root's owned
    // components. "Form2.Button1" splits at the first dot (5): the root named "Form2" is looked up
    // among loaded roots, then "Button1" is searched inside it.
    TComponent* LookupComponent(const String& name) const {
        if (SameText(name, FRoot->Name())) return FRoot;
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) return FRoot->FindComponent(name);
        TComponent* other = FindGlobalComponent(name.left(dot));
        return other ? other->FindComponent(name.mid(dot + 1)) : nullptr;
    }

    void ResolveReferences() {
        for (const ReferenceFixup& f : FReferences) {
            if (!f.Target) continue;
            TComponent* target = LookupComponent(f.Name);
            if (!target)
                Fail(f.Line, QStringLiteral("%1: component %2 not found").arg(f.Path, f.Name));
            const QMetaType wanted = f.Prop.metaType();
            // The found component must inherit the class the property points to.
            if (!target->metaObject()->inherits(wanted.metaObject()))
                Fail(f.Line, QStringLiteral("%1: %2 is a %3, which does not fit here")
                                 .arg(f.Path, f.Name, target->ClassName()));
            Guard(f.Line, f.Path, [&] {
                // The write is tried first as a plain QObject*, then as a QVariant of the
                // property's own pointer type for properties declared with a more derived pointer.
                if (!f.Prop.write(f.Target.data(),
                                  QVariant::fromValue(static_cast<QObject*>(target))) &&
                    !f.Prop.write(f.Target.data(), QVariant(wanted, &target)))
                    Fail(f.Line, QStringLiteral("%1 cannot take %2").arg(f.Path, f.Name));
            });
        }
    }

    void BindEvents() {
        for (const EventFixup& f : FEvents) {
            String error;
            // Handlers are looked up only on FRoot, whichever object holds the event.
            if (!f.Event->BindHandler(FRoot, f.Handler, error))
                Fail(f.Line, QStringLiteral("%1: %2").arg(f.Path, error));
        }
    }

    void Undo() {
        // Created components are deleted newest first, and only those; the root survives a failed
        // read, with its loading flags cleared.
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it)
            delete *it;
        FCreated.clear();
        FRoot->SetComponentStateItem(csReading, false);
        FRoot->SetComponentStateItem(csLoading, false);
    }

    TComponent* FRoot;
    String FResource;
    std::vector<TComponent*> FCreated;
    // The root and every created component, in creation order; Read clears csReading and calls
    // Loaded in this order.
    std::vector<TComponent*> FLoading;
    std::vector<ReferenceFixup> FReferences;
    std::vector<EventFixup> FEvents;
};

// ---- Writer -------------------------------------------------------------------

class FormWriter {
public:
    // FRoot decides how references are named and is passed to GetChildren for every component.
    explicit FormWriter(TComponent* root) : FRoot(root) {}

    std::unique_ptr<TFormObject> Write(TComponent* component) {
        auto node = std::make_unique<TFormObject>();
        node->Name = component->Name();
        node->ClassName = component->ClassName();
        WriteProperties(component, String(), node->Properties);
        component->GetChildren([&](TComponent* child) { node->Children.push_back(Write(child)); },
                               FRoot);
        return node;
    }

private:
    String ReferenceName(const TComponent* c) const {
        // Components owned by the root, and unowned ones, are written by bare name. Others get
        // their owner's name as a prefix, the form LookupComponent splits at the dot.
        if (c == FRoot || c->Owner() == FRoot || !c->Owner()) return c->Name();
        return c->Owner()->Name() + QLatin1Char('.') + c->Name();
    }

    void WriteProperties(QObject* object, const String& prefix, std::vector<TFormProperty>& out) {
        const QMetaObject* meta = object->metaObject();
        // Starting after QObject's own properties leaves out objectName and the other QObject
        // properties.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty prop = meta->property(i);
            if (!prop.isStored()) continue;
            const String name = prefix + QString::fromLatin1(prop.name());
            // Sub-objects are flattened into dotted paths such as Font.Height, the form
            // ApplyProperty walks when reading.
            if (IsSubObject(prop)) {
                if (QObject* sub = prop.read(object).value<QObject*>())
                    WriteProperties(sub, name + QLatin1Char('.'), out);
                continue;
            }
            if (IsComponentReference(prop)) {
                auto* target = qobject_cast<TComponent*>(prop.read(object).value<QObject*>());
                // A nil or unnamed target leaves the reference out of the text.
                if (target && !target->Name().isEmpty())
                    out.push_back({name, TFormValue::FromIdent(ReferenceName(target)), 0});
                continue;
            }
            if (!prop.isWritable()) continue;
            const std::optional<TFormValue> value = VariantToFormValue(prop, prop.read(object));
            if (!value || EqualsDefault(meta, prop, *value)) continue;
            out.push_back({name, *value, 0});
        }
        if (auto* persistent = qobject_cast<TPersistent*>(object)) {
            std::vector<std::pair<String, QVariant>> special;
            persistent->WriteSpecialProperties(special);
            for (const auto& [name, v] : special)
                if (std::optional<TFormValue> fv = GenericFormValue(v))
                    out.push_back({prefix + name, *fv, 0});
            // Only handlers bound by name are written. Assigning a callable in code clears
            // HandlerName, so such a handler is not saved.
            for (const auto& e : persistent->PublishedEvents())
                if (e.Event->Assigned() && !e.Event->HandlerName().isEmpty())
                    out.push_back({prefix + QString::fromLatin1(e.Name),
                                   TFormValue::FromIdent(e.Event->HandlerName()), 0});
        }
    }

    // A value equal to the property's declared default is not written; a
    // property without a declared default is written unless it is an empty
    // string.
    static bool EqualsDefault(const QMetaObject* meta, const QMetaProperty& prop,
                              const TFormValue& value) {
        // The declared default is parsed, converted to the property's type and converted back.
        // Both sides are then compared as printed text, so different spellings of the same value
        // match. A default that does not convert makes the value be written.
        const std::optional<String> declared = DeclaredDefault(meta, prop.name());
        if (!declared) return value.kind == TFormValue::Text && value.text.isEmpty();
        String error;
        const QVariant def = FormValueToVariant(prop, ParseFormValue(*declared), error);
        if (!error.isEmpty()) return false;
        const std::optional<TFormValue> canonical = VariantToFormValue(prop, def);
        return canonical && PrintFormValue(*canonical, 0) == PrintFormValue(value, 0);
    }

    TComponent* FRoot;
};

} // namespace

void ReadComponentFromText(TComponent* root, const String& text, const String& resourceName) {
    // The whole text is parsed before the root is touched, so a syntax error leaves the root
    // unchanged.
    std::unique_ptr<TFormObject> tree = ParseForm(text, resourceName);
    FormReader(root, resourceName).Read(*tree);
}

void ReadComponentRes(TComponent* root, const String& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(path));
    const String text = QString::fromUtf8(file.readAll());
    // Errors name only the file name after the last '/', and the file is read as UTF-8.
    ReadComponentFromText(root, text, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

TComponent* CreateComponentFromText(const String& text, const String& resourceName,
                                    TComponent* owner) {
    std::unique_ptr<TFormObject> tree = ParseForm(text, resourceName);
    TComponent* root = nullptr;
    try {
        // A failure to create the root is reported as a read error at the root object's line.
        root = CreateComponent(tree->ClassName, owner);
    } catch (const Exception& e) {
        throw EReadError(FormErrorText(resourceName, tree->Line, e.Message()));
    }
    try {
        FormReader(root, resourceName).Read(*tree);
    } catch (...) {
        // The root was created here, so a failed read deletes it as well as the children Undo
        // removed.
        delete root;
        throw;
    }
    return root;
}

String WriteComponentToText(TComponent* root) {
    FormWriter writer(root);
    return PrintForm(*writer.Write(root));
}

TComponent* FindGlobalComponent(const String& name) {
    // Returns the first loaded root whose name matches under SameText; roots that have since been
    // destroyed are null and skipped.
    for (const auto& p : GlobalRoots())
        if (p && SameText(p->Name(), name)) return p.data();
    return nullptr;
}
