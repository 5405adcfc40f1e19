/*
 * Merges three config.xml texts on top of the disk document. Each attribute that ours holds with a
 * value different from base is written onto the disk tree. The OpenFile list is replaced as a
 * whole only when ours changed it against base. The merged disk tree is the result.
 */
#include "document/SettingsMerge.h"

#include "document/XmlValues.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QStringList>

namespace {

const QString kOpenFile = QStringLiteral("OpenFile");

QStringList OpenFilesOf(const QDomElement& root)
{
    QStringList files;
    for (QDomElement e = root.firstChildElement(kOpenFile); !e.isNull(); e = e.nextSiblingElement(kOpenFile))
        files << e.text();
    return files;
}

}  // namespace

QByteArray MergeSettingsXml(const QByteArray& base, const QByteArray& ours, const QByteArray& disk)
{
    QDomDocument baseDoc, oursDoc, diskDoc;
    if (!xmlvalues::ParseDocument(ours, oursDoc, nullptr) || !xmlvalues::ParseDocument(disk, diskDoc, nullptr))
        return {};
    xmlvalues::ParseDocument(base, baseDoc, nullptr);   // unreadable: everything of ours counts as changed
    const QDomElement baseRoot = baseDoc.documentElement();
    const QDomElement oursRoot = oursDoc.documentElement();
    QDomElement merged = diskDoc.documentElement();

    for (QDomElement mine = oursRoot.firstChildElement(); !mine.isNull(); mine = mine.nextSiblingElement()) {
        const QString tag = mine.tagName();
        if (tag == kOpenFile)
            continue;
        // Only the first element of a tag in base and in disk is matched, so repeated tags in ours
        // all merge into that one disk element.
        const QDomElement was = baseRoot.firstChildElement(tag);
        QDomElement target = merged.firstChildElement(tag);
        // A section missing on disk is added empty; with no base section either, every attribute
        // of ours is copied onto it.
        if (target.isNull())
            target = merged.appendChild(diskDoc.createElement(tag)).toElement();
        const QDomNamedNodeMap attributes = mine.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            // An attribute that ours removed is not deleted from disk, because only attributes
            // ours still holds are compared.
            if (was.isNull() || !was.hasAttribute(a.name()) || was.attribute(a.name()) != a.value())
                target.setAttribute(a.name(), a.value());
        }
    }

    const QStringList myFiles = OpenFilesOf(oursRoot);
    // Example: base lists a,b; ours lists a,b,c; disk lists d; the result lists a,b,c and d is
    // dropped.
    if (myFiles != OpenFilesOf(baseRoot)) {
        while (!merged.firstChildElement(kOpenFile).isNull())
            merged.removeChild(merged.firstChildElement(kOpenFile));
        for (const QString& file : myFiles) {
            QDomElement e = diskDoc.createElement(kOpenFile);
            e.appendChild(diskDoc.createTextNode(file));
            merged.appendChild(e);
        }
    }
    // With -1 the text is written without newlines or indentation.
    return diskDoc.toByteArray(-1);
}
