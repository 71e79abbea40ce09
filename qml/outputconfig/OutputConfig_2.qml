import QtQuick 2.12

// Output grid of the layouts with two subwoofers and the aux pair.
OutputGrid {
    subCount: 2
    columnShares: [0.07, 0.12, 0.10, 0.08, 0.18, 0.16, 0.18, 0.11]
    nameFont: "Roboto Medium"
}
