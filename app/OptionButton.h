#pragma once

#include <QRadioButton>

// An option button whose group may show no option selected: exclusivity is kept by the window, and a
// click on a selected option leaves it selected.
class OptionButton : public QRadioButton
{
    Q_OBJECT

public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override { setChecked(true); }
};
