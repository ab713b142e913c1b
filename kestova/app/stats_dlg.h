// CStatsDlg: the modeless statistics window of one game — the omission grid,
// the indicator plots of the newest 30, 50 or 100 draws, and the PNG export
// of the same picture. The main window fills it; it reads no database itself.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include "kestova/analysis/draw_stats.h"
#include "kestova/charts/stats_picture.h"

class QComboBox;
class QPushButton;

namespace kestova {

class CStatsView;

class CStatsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CStatsDlg(QWidget* parent = nullptr);
    ~CStatsDlg() override;

    // Shows the figures of game over history (oldest first) in place of what
    // the window showed before.
    void SetHistory(GameCode game, DrawHistory history);

    GameCode Game() const { return m_game; }
    const DrawHistory& History() const { return m_history; }
    const DrawStats& Stats() const { return m_stats; }
    // The newest draws the plots show: 30, 50 or 100.
    int PlotDraws() const;
    // What the picture shows: both parts, or the numbers or the plots alone.
    StatsPart Part() const;
    // The picture's size: that of the area it is drawn in.
    QSize PictureSize() const;

    // Writes the picture as PNG at the picture's size; false when the file
    // could not be written.
    bool ExportPng(const QString& path);

    // The file name the export proposes: "<table>_stats.png".
    QString DefaultPngName() const;

private:
    void OnExportClicked();
    void UpdateTitle();

    GameCode m_game = GameCode::DLT;
    DrawHistory m_history;
    DrawStats m_stats;
    QComboBox* m_comboPlot = nullptr;
    QComboBox* m_comboPart = nullptr;
    QPushButton* m_buttonExport = nullptr;
    CStatsView* m_view = nullptr;
};

}  // namespace kestova
