#pragma once

#include <QString>

// What the document and its parsers share: the words, marks and addresses of
// the editor's own markup and of the clipboard formats it reads.

// The folder word of the chat pictures below the "mivon" data folder.
extern const QString kPicturesFolder;
// What QTextDocument::toHtml() writes before the first paragraph's text when
// the document's default font is 'Microsoft YaHei' 9 pt (the editor's font),
// and after the last one.
extern const QString kRichTextHead;
extern const QString kRichTextTail;
// The rich-edit clipboard format of another desktop chat program.
extern const QString kRichEditFormat;

// The pictures folder, made when missing.
QString picturesPath();
// Where receivers fetch chat pictures: the object-storage bucket's address
// followed by "/ChatPictures", where the chat room uploads them.
QString chatPicturesBaseUrl();

// The file name of a mention picture, userName + "_" + userID + ".png" with
// the characters that could leave the folder or shift the "_" split ("%",
// "_", ".", "/", "\\" and control characters) written as %XX, so that the
// name and id come back whole.
QString mentionFileName(const QString &userName, const QString &userID);
// The "name,id" of a mention file name (without ".png"), undoing the above.
QString mentionData(const QString &baseName);

// The local path of an img source: a file URL becomes its local path,
// anything else stays as it is.
QString localPathOfSource(const QString &source);
