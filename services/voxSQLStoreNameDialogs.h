#pragma once

#include "app/voxAppHelper.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

// The open and the save forms of a dialog of the SQL stores (the project store, the layer stores),
// over the store's own dialog. Each form owns the name field and what it does alike for both stores;
// the store's dialog owns the list.

// The open form: the name is read from the list alone, into a field the person cannot edit.
template <class TStoreDialog>
class TvoxSQLOpenDialog : public TStoreDialog
{
public:
  QLineEdit *edtvoxDenomination;

protected:
  template <class... TStoreArgs>
  explicit TvoxSQLOpenDialog(TStoreArgs &&...AStoreArgs) : TStoreDialog(std::forward<TStoreArgs>(AStoreArgs)...)
  {
    this->setWindowTitle(QStringLiteral("Open"));
    edtvoxDenomination = new QLineEdit(this);
    edtvoxDenomination->setEnabled(false);
    this->connect(edtvoxDenomination, &QLineEdit::textChanged, this, [this] { this->NameFieldChanged(); });
  }

  // The form around the name field, with the widget above the list (none when null).
  void BuildOpenForm(QWidget *AAboveList = nullptr)
  {
    this->BuildForm(edtvoxDenomination, QStringLiteral("Open"), AAboveList);
  }

  QString NameFieldText() const override { return edtvoxDenomination->text(); }
  void SetNameFieldText(const QString &AValue) override { edtvoxDenomination->setText(AValue); }
  void PrepareNameField() override { SetNameFieldText(QString()); }
  void NoFocusedRow() override
  {
    TStoreDialog::NoFocusedRow();
    SetNameFieldText(QString());
  }
};

// The save form: an editable name, proposed by the caller or taken from the list, enabled while the
// list is open. What the field accepts is the store's rule.
template <class TStoreDialog>
class TvoxSQLSaveDialog : public TStoreDialog
{
public:
  QComboBox *cbxvoxDenomination;

protected:
  template <class... TStoreArgs>
  explicit TvoxSQLSaveDialog(TStoreArgs &&...AStoreArgs) : TStoreDialog(std::forward<TStoreArgs>(AStoreArgs)...)
  {
    this->setWindowTitle(QStringLiteral("Save as..."));
    cbxvoxDenomination = new QComboBox(this);
    cbxvoxDenomination->setEditable(true);
    cbxvoxDenomination->setInsertPolicy(QComboBox::NoInsert);
    cbxvoxDenomination->lineEdit()->setPlaceholderText(QStringLiteral("<Enter unique Name>"));
    cbxvoxDenomination->setEnabled(false);
    this->connect(cbxvoxDenomination, &QComboBox::currentTextChanged, this,
                  [this](const QString &AText) { NameTextChanged(AText); });
  }

  // The form around the name field, with the widget above the list (none when null); the name
  // field hands the focus on to the confirm command.
  void BuildSaveForm(QWidget *AAboveList = nullptr)
  {
    this->BuildForm(cbxvoxDenomination, QStringLiteral("Save"), AAboveList);
    this->setTabOrder(cbxvoxDenomination, this->btnConfirm);
  }

  // The field's text changed (typed, pasted or set).
  virtual void NameTextChanged(const QString &AText)
  {
    (void)AText;
    this->NameFieldChanged();
  }

  // Adds the name to the field's list when it is not there yet.
  void AddToNameList(const QString &AName)
  {
    if (cbxvoxDenomination->findText(AName, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
      cbxvoxDenomination->addItem(AName);
  }

  // A typed or pasted text the field refuses: "Invalid input!", and the replacement in its place,
  // selected.
  void RefuseTypedName(QString AReplacement)
  {
    voxAppHelper().ShowErrorMessage(QStringLiteral("Invalid input!"));
    if (!QApplication::closingDown())
      cbxvoxDenomination->setFocus();
    QLineEdit *field = cbxvoxDenomination->lineEdit();
    field->setText(AReplacement);
    field->selectAll();
  }

  QString NameFieldText() const override { return cbxvoxDenomination->currentText(); }
  QString MissingNameWarning() const override { return QStringLiteral("Please enter a name!"); }
  void ShowMissingServer() override { voxAppHelper().ShowErrorMessage(QStringLiteral("Missing DB server!")); }
  // The list's first name, when it has one.
  void PrepareNameField() override
  {
    if (cbxvoxDenomination->count() > 0)
      this->SetNameFieldText(cbxvoxDenomination->itemText(0));
  }
  void ListOpenedChanged(bool AOpen) override { cbxvoxDenomination->setEnabled(AOpen); }
};
