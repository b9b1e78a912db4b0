#pragma once
// The movement editor's page for the tests of two consoles: it takes every script,
// and answers Save as the arrow page does, each arrow with its points as the
// operator left it, then "Done". Header only.
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "QuietMapPage.h"
#include "intersection/PhaseMvmt.h"
#include "intersection/untTCDV_E_PhaseMvmt.h"

class TArrowPage : public TRecordingLoadPage
{
public:
    explicit TArrowPage(QWidget *window) : FWindow(window) { }
    QHash<QString, QStringList> Points; // the ten texts of each arrow, by its name
    QString AnyArrow; // every text of an arrow not in Points (when not empty)
    void ExecuteJavaScript(const QString &s) override
    {
        TRecordingLoadPage::ExecuteJavaScript(s);
        auto *editor = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(FWindow.data());
        if (!editor)
            return;
        if (s.endsWith(QLatin1String(".getSavePoints();"))) {
            const QString name = s.section(QLatin1Char('.'), 0, 0);
            QStringList members{QStringLiteral("\"name\":\"%1\"").arg(name)};
            for (int i = 0; i < PhaseMvmt::PointMembers().size(); ++i)
                members << QStringLiteral("\"%1\":\"%2\"")
                               .arg(PhaseMvmt::PointMembers().at(i),
                                    Points.contains(name) || AnyArrow.isEmpty() ? Points[name].value(i) : AnyArrow);
            editor->ConsoleMessage(QStringLiteral("savePoint:{") + members.join(QLatin1Char(',')) + QLatin1Char('}'));
        } else if (s.contains(QLatin1String("console.log(\"Done\")"))) {
            editor->ConsoleMessage(QStringLiteral("Done"));
        }
    }

private:
    QPointer<QWidget> FWindow;
};

// The movement editor opened from now on draws on an arrow page, the last one made
// held in `*page`, and starts no layer threads.
inline void UseArrowPages(std::shared_ptr<TArrowPage> *page)
{
    TMvmtEditorHost arrows = MvmtEditorHost();
    arrows.MakePage = [page](QWidget *window, QWidget *) {
        *page = std::make_shared<TArrowPage>(window);
        return std::static_pointer_cast<IMapBridge>(*page);
    };
    arrows.StartLayerThreads = nullptr;
    SetMvmtEditorHost(arrows);
}
