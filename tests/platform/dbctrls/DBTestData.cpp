#include "DBTestData.h"

#include "WinApi.h"

#include <QApplication>
#include <QBuffer>
#include <QTest>

using namespace DBEngine;

QImage TItemsData::PhotoOf(int i) {
    QImage image(10 + i, 12, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
    return image;
}

TItemsData::TItemsData(int rows) {
    TTableSchema s;
    s.Name = QStringLiteral("Items");
    s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                {QStringLiteral("Name"), ftString, 16, false},
                {QStringLiteral("Qty"), ftInteger, 0, false},
                {QStringLiteral("Price"), ftCurrency, 0, false},
                {QStringLiteral("Active"), ftBoolean, 0, false},
                {QStringLiteral("Notes"), ftMemo, 0, false},
                {QStringLiteral("Photo"), ftGraphic, 0, false},
                {QStringLiteral("Code"), ftString, 3, false}};
    s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false}};
    TTable::CreateTable(Path(), s);
    TTable t(nullptr);
    t.SetDatabaseName(Path());
    t.SetTableName(QStringLiteral("Items"));
    t.Open();
    for (int i = 1; i <= rows; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("Name"))->SetAsString(NameOf(i));
        t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(QtyOf(i));
        t.FieldByName(QStringLiteral("Price"))->SetAsFloat(i * 1.25);
        t.FieldByName(QStringLiteral("Active"))->SetAsBoolean(i % 2 == 1);
        t.FieldByName(QStringLiteral("Notes"))
            ->SetAsString(QStringLiteral("Notes of item %1").arg(i));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        PhotoOf(i).save(&buffer, "PNG");
        qobject_cast<TBlobField*>(t.FieldByName(QStringLiteral("Photo")))->SetAsBytes(png);
        t.FieldByName(QStringLiteral("Code"))
            ->SetAsString(i % 3 == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
        t.Post();
    }
}

QVariant TItemsData::StoredValue(int id, const char* field) const {
    TTable t(nullptr);
    t.SetDatabaseName(Path());
    t.SetTableName(QStringLiteral("Items"));
    t.Open();
    if (!t.Locate(QStringLiteral("Id"), id, {})) return QStringLiteral("<no record %1>").arg(id);
    return t.FieldByName(QString::fromLatin1(field))->AsVariant();
}

qint64 TItemsData::StoredCount() const {
    TTable t(nullptr);
    t.SetDatabaseName(Path());
    t.SetTableName(QStringLiteral("Items"));
    t.Open();
    return t.RecordCount();
}

void DBFormTest::SetUp() {
    RegisterDBCtrlsClasses();
    Data = std::make_unique<TItemsData>();
    Form = new TForm(nullptr);
    Form->SetBounds(80, 60, 720, 480);
    Table = new TTable(Form);
    Table->SetDatabaseName(Data->Path());
    Table->SetTableName(QStringLiteral("Items"));
    Source = new TDataSource(Form);
    Source->SetName(QStringLiteral("ItemsSource"));
    Source->SetDataSet(Table);
    Table->Open();
    Application()->MessageSink = [this](const String& m) { Messages << m; };
    SetConfirmHandler(nullptr);
}

void DBFormTest::TearDown() {
    Application()->MessageSink = nullptr;
    SetConfirmHandler(nullptr);
    delete Form;
}

void DBFormTest::ShowForm() {
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
}

void DBFormTest::ShowFocusedGrid(TDBGrid*& grid) {
    grid = new TDBGrid(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, 700, 200);
    grid->SetDataSource(Source);
    ShowForm();
    grid->SetFocus();
    QTRY_VERIFY(grid->Focused());
}

void DBFormTest::Key(Qt::Key key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
}

void DBFormTest::Type(const char* text) {
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
}

int DBFormTest::CurrentId() const {
    return Table->FieldByName(QStringLiteral("Id"))->AsInteger();
}

TField* DBFormTest::F(const char* name) const {
    return Table->FieldByName(QString::fromLatin1(name));
}
