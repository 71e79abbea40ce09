import QtQuick 2.12

// Output grid of the layouts with four subwoofers.
OutputGrid {
    subCount: 4
    columnShares: [0.07, 0.12, 0.10, 0.08, 0.18, 0.16, 0.22, 0.07]
    nameFont: "SegoeUI"
}
