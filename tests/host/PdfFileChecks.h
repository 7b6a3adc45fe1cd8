#pragma once

// A PDF file's own bytes for the host tests: its streams, and qpdf's structural check.

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

namespace impaginatore::testing {

// A stream object as the printers' writer lays it out: the entries of its dictionary before
// /Length, and its data as stored.
struct PdfStream {
    int id = 0;
    std::string dictionary;
    std::string data;
};

// Every stream of `file`, in order. Fails the test when a stream's data does not end where its
// length says.
std::vector<PdfStream> StreamsOf(const std::string& file);

// `data` inflated from the zlib format (/FlateDecode).
std::string Inflated(const std::string& data);

// Whether `qpdf --check` finds the file sound: cross-references, stream lengths, compression.
::testing::AssertionResult QpdfFindsNoErrors(const QString& path);

}  // namespace impaginatore::testing
