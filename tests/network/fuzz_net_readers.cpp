// libFuzzer harness of the network readers: each input is read as the network
// editor reads a layer or controller file and a location batch (TNetJson::Parse
// on the file's bytes), written out again and read back, and located as the
// layer saves locate their features (ScanFeatures). Built with clang's
// -fsanitize=fuzzer,address,undefined when clang is present (target
// fuzz_net_readers); run it over a copy of the corpus, which it extends:
//
//     cp -r tests/network/data/net-corpus /tmp/net && build/bin/fuzz_net_readers -max_len=65536 -timeout=10 /tmp/net
//
// A finding goes into the corpus under a name of its own once the reader is
// mended; tst_net_readers replays every file there through every network reader.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "network/NetJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes in a block of their own, without room behind them, as a file read
    // whole hands them on.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TNetJson tree;
    QString error;
    if (TNetJson::Parse(bytes, &tree, &error)) {
        // What was read is written so that it reads again.
        const QByteArray written = tree.Write();
        TNetJson again;
        if (!TNetJson::Parse(written, &again, &error) || again.Write() != written)
            std::abort();
    }
    TNetJson::TFeatureSpans spans;
    if (TNetJson::ScanFeatures(bytes, "LINK_ID", &spans, &error) && spans.HasFeatures) {
        if (spans.Begin < 0 || spans.End > spans.Text.size() || spans.Begin > spans.End)
            std::abort();
        for (const auto &item : spans.Items)
            if (item.Begin < spans.Begin || item.End > spans.End || item.Begin > item.End)
                std::abort();
    }
    (void)TNetJson::IsJsonNumber(bytes);
    return 0;
}
