#pragma once

#include <QDialog>

// The about box, shown modally over the main window. Its second button starts
// the system's information program.
//
// Where that program is comes from a small lookup of our own: a value in the
// settings store (application "Tarvelin", section "SysInfo", key "Path") that
// a user or a packager can set to the program's full path, else one of a few
// well-known system-information programs found on the PATH.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    static constexpr auto Caption = "Información sobre Tarvelin";
    static constexpr auto UnavailableMessage = "System Information Is Unavailable At This Time";

    enum class KeyRoot {
        SettingsStore, // key path = section, value name = key
        SearchPath,    // key path = folders separated by ":" (empty: the PATH), value name = program
    };

    explicit frmAbout(QWidget *owner);

    // Fills keyValue and returns true when the value exists; otherwise
    // empties keyValue and returns false.
    static bool GetKeyValue(KeyRoot root, const QString &keyPath, const QString &valueName, QString &keyValue);

    void StartSysInfo();

private:
    void createLabels();
    void createEtchedLine();
};
