#pragma once

#include <QRadioButton>

// An option button whose group may show no option selected: exclusivity is kept by the window, and a
// click on a selected option leaves it selected, but still counts as a click.
class OptionButton : public QRadioButton
{
    Q_OBJECT

public:
    using QRadioButton::QRadioButton;

signals:
    // The user clicked the option while it was already selected.
    void reselected();

protected:
    void nextCheckState() override
    {
        if (isChecked())
            emit reselected();
        else
            setChecked(true);
    }
};
