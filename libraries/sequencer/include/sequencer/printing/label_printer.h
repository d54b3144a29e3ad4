#pragma once

#include <sequencer/sequencerlib_global.h>
#include <utilities/printing/d_print_system.h>

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QPainter;

/*!
 * One layer of a label: a text, a picture, a barcode or a QR code drawn
 * into a rectangle of the label image.
 *
 * A default item is what LabelPrinter::GetItem() answers for an index
 * outside the list: empty texts at (0, 0), 100 × 100 pixels.
 */
struct SEQUENCERLIB_EXPORT LabelItem
{
    //! "text", "dateTime", "image", "barcode" or "qrcode"; any other type is not drawn.
    QString type;
    //! The text, the picture's file name in the media folder, or the encoded content.
    QString value;
    //! A dynamic field of this name replaces the value.
    QString name;
    //! The font of a text layer: "family, pixel size, weight, italic, underline, strike-out, alignment".
    QString param1;
    int x = 0;
    int y = 0;
    int width = 100;
    int height = 100;
};

/*!
 * Builds a label image from a label description and prints it.
 *
 * The description is the JSON object that the sequence editor writes into a
 * label-print step: the label's size in pixels ("width", "height"), its print
 * resolution ("dpi"), a final "rotate" and "inverted", the page
 * ("orientation", "margins", "printer") and the "layers" drawn in order.
 * Dynamic fields, a JSON array of {"name", "value"} objects, replace the
 * value of every layer of the same name.
 *
 * \code
 * LabelPrinter printer(mediaFolder);
 * if (!printer.Execute(labelJson, dynamicFieldsJson, false) || !printer.StartPrint())
 *     …the label was not printed…
 * \endcode
 *
 * Every build also leaves a framed preview in previewFilePath(), which
 * StartPrint() writes each time it is called, even for a label that could
 * not be printed. A printer holds one label and is used from one thread.
 */
class SEQUENCERLIB_EXPORT LabelPrinter : public QObject
{
    Q_OBJECT

public:
    //! Picture layers are looked up in \a mediaFolder, and only there.
    explicit LabelPrinter(const QString &mediaFolder);
    ~LabelPrinter() override;

    /*!
     * Reads the dynamic fields and the label description, then builds the
     * label. Returns whether the description was read: on text that is no
     * JSON the previous label stays as it was and is rebuilt.
     */
    bool Execute(const QString &labelJson, const QString &dynamicFieldsJson, bool previewOnly);

    /*!
     * Reads the label description into the printer's settings and layers,
     * taking each layer's value from \a dynamicFields when they hold its
     * name. On text that is no JSON nothing changes and the result is false.
     */
    bool ParseLabelParameters(const QString &labelJson, const QMap<QString, QString> &dynamicFields, bool previewOnly);

    //! Draws the layers into fresh print and preview images.
    void BuildLabel();

    /*!
     * Saves the preview file and, unless only a preview was asked for,
     * prints the label: the label is drawn into a PDF of its page and
     * handed to the print system (DPrintSystem, bounded), titled
     * jobTitle(), on its paper size ("media=Custom.<w>x<h>mm"). Returns
     * true for a preview-only label, and for one the print system accepted
     * as a job (submission()); whether the job then prints is followed by
     * the caller (DPrintJobWatch). A label whose description never parsed,
     * one without size or resolution, and one the print system refused
     * (submission().problem says why) give false.
     */
    bool StartPrint();

    //! The title of the print job, which names it in the printer's queue ("SN-42 label").
    void setJobTitle(const QString &title) { m_jobTitle = title; }
    QString jobTitle() const { return m_jobTitle; }
    //! The client of the print system, with its call bound.
    void setPrintSystem(const DPrintSystem &printSystem) { m_printSystem = printSystem; }
    //! What the print system answered the last StartPrint(): the job, or why there is none.
    DPrintSystem::Submission submission() const { return m_submission; }

    /*!
     * "step_label_output.png" in the system's temporary folder, shared by
     * every printer; empty when that folder does not exist.
     */
    static QString previewFilePath();

    //! A copy of the layer at \a index, or a default LabelItem outside the list.
    LabelItem GetItem(int index) const;

    //! The label as printed, and as previewed (with a frame); null before a build of a sized label.
    QImage printImage() const { return m_printImage; }
    QImage previewImage() const { return m_previewImage; }

    /*!
     * Makes StartPrint() print into the PDF file \a path instead of on a
     * system printer, asking the print system nothing; an empty path
     * restores the system printer.
     */
    void setOutputPdfFile(const QString &path) { m_outputPdfFile = path; }
    QString outputPdfFile() const { return m_outputPdfFile; }

    //! The label printer needs no start-up, stop or self-test.
    void Initialize() { }
    void Stop() { }
    void AutoTest() { }

    /*!
     * Reads a text layer's font description into \a font and \a alignment.
     * With fewer than seven comma-separated parts both stay untouched, apart
     * from a centred alignment, and the result is false.
     */
    static bool parseFontDescription(const QString &description, QFont &font, Qt::Alignment &alignment);

    //! Replaces "{{TIME}}", "{{DATE}}" and "{{TIMEDATE}}" in \a text by \a now.
    static QString expandDateTimeTags(QString text, const QDateTime &now);

private:
    void drawText(QPainter &painter, const LabelItem &item) const;
    void drawImage(QPainter &painter, const LabelItem &item) const;
    void drawBarcode(QPainter &painter, const LabelItem &item) const;
    bool savePreview(const QString &path) const;
    bool print();

    QString m_mediaFolder;
    QImage m_printImage;
    QImage m_previewImage;
    int m_width = 100;
    int m_height = 100;
    int m_dpi = 300;
    int m_rotate = 0;
    bool m_inverted = false;
    bool m_show = false;
    QString m_printerName;
    QList<LabelItem> m_items;
    bool m_previewOnly = false;
    QString m_orientation = QStringLiteral("landscape");
    QList<int> m_margins = { 0, 0, 0, 0 };
    //! Whether a label description was ever read: only such a label prints.
    bool m_parsed = false;
    QString m_outputPdfFile;
    QString m_jobTitle;
    DPrintSystem m_printSystem;
    DPrintSystem::Submission m_submission;
};
