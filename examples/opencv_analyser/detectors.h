#pragma once

// The three analyses, each on OpenCV's own models: HOG people (the default people detector's
// linear SVM), Haar frontal faces (a cascade file of opencv-data), MOG2 background subtraction
// turned into a grid of moving cells.

#include "frame_report.h"

#include <opencv2/objdetect.hpp>
#include <opencv2/video/background_segm.hpp>

#include <string>
#include <vector>

// HOG's window is 64 x 128: people shorter than about 128 pixels at the scale it runs at are not
// found. `detectWidth` scales the frame down to that width first (0: the frame as it is). Window
// steps of 8 pixels and scale steps of 1.1 keep a 768 x 576 frame near 0.1 s on two cores.
class PeopleDetector {
public:
    explicit PeopleDetector(int detectWidth);
    std::vector<Detection> detect(const cv::Mat& frame);

private:
    cv::HOGDescriptor hog_;
    int detectWidth_;
};

// Faces of at least 32 x 32 pixels at the scale the cascade runs at: `detectWidth` scales the
// frame down to that width first (0: the frame as it is).
class FaceDetector {
public:
    explicit FaceDetector(int detectWidth);
    // False, with `error`, when the cascade file cannot be loaded.
    bool load(const std::string& cascadeFile, std::string& error);
    std::vector<Detection> detect(const cv::Mat& frame);

private:
    cv::CascadeClassifier cascade_;
    int detectWidth_;
};

// A cell moves when at least `share` of its pixels are foreground: MOG2's foreground mask with
// shadows left out and specks of less than 3 x 3 pixels opened away. Cell (r, c) covers the
// pixels from c * width / cols to (c + 1) * width / cols, and the same for rows. MOG2 learns from
// every frame handed to `learn`; `cells` reads the mask of the last one, all still for the first
// frame, which has no background to differ from.
class MotionGrid {
public:
    MotionGrid(int cols, int rows, double share);
    void learn(const cv::Mat& frame);
    MotionCells cells() const;

private:
    cv::Ptr<cv::BackgroundSubtractorMOG2> subtractor_;
    cv::Mat foreground_;
    int64_t learned_ = 0;
    int cols_, rows_;
    double share_;
};
