// Typesets the program's help text (Markdown) into its PDF help document:
//   carteva_helppdf <help text> <pdf file>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

// Lays the whole Markdown text out as one document and prints it through a PDF writer, ending with
// status 2 for a wrong argument count and 1 for an unreadable input.
int main(int argc, char *argv[])
{
  // Comes before the count check because Qt takes its own options out of argc; fonts need it too.
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <help text> <pdf file>\n", argv[0]);
    return 2;
  }
  QFile input(QFile::decodeName(argv[1]));
  if (!input.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
  document.setMarkdown(QString::fromUtf8(input.readAll()));

  QPdfWriter writer(QFile::decodeName(argv[2]));
  writer.setTitle(QStringLiteral("Carteva Help"));
  writer.setCreator(QStringLiteral("Carteva"));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  // The document has no page size of its own, so print() paginates it to the writer's page, which
  // must be set up by now.
  document.print(&writer);
  return 0;
}
