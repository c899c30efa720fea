#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frm_naujas_xml;
}

namespace somvara {

// The payer dialog "Asmuo": a name of at most 45 characters without ";" and a
// code of at most 11 digits; OK only while both hold text.
class Tfrm_naujas_xml : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_naujas_xml(QWidget* parent = nullptr);
    ~Tfrm_naujas_xml() override;

    void SetPayer(const QString& name, const QString& code);
    QString PayerName() const;
    QString PayerCode() const;
    // The file line of the entered payer: name ";" code.
    QString PayerLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ed_pavChange();
    void ed_im_kodasChange();
    void ed_im_kodasKeyPress(QChar& Key);
    void UpdateOkButton();

    std::unique_ptr<Ui::frm_naujas_xml> ui;
};

}  // namespace somvara
