#include "scene/SceneContext.h"

ViewParameters SceneContext::View() const {
    ViewParameters view{};
    if (cameraMatrix) {
        view.right = D3DXVECTOR3(cameraMatrix->_11, cameraMatrix->_12, cameraMatrix->_13);
        view.up = D3DXVECTOR3(cameraMatrix->_21, cameraMatrix->_22, cameraMatrix->_23);
        view.forward = D3DXVECTOR3(cameraMatrix->_31, cameraMatrix->_32, cameraMatrix->_33);
    }
    view.orthographic = orthographic ? *orthographic : 0;
    view.backBufferWidth = backBufferWidth ? static_cast<float>(*backBufferWidth) : 0.0f;
    view.backBufferHeight = backBufferHeight ? static_cast<float>(*backBufferHeight) : 0.0f;
    view.fieldOfViewInUse = fieldOfViewInUse ? *fieldOfViewInUse : 0.0f;
    view.zoom = zoom ? *zoom : 0.0f;
    view.aspect = aspect ? *aspect : 0.0f;
    view.nearPlane = nearPlane ? *nearPlane : 0.0f;
    view.farPlane = farPlane ? *farPlane : 0.0f;
    return view;
}

D3DXVECTOR3 SceneContext::Forward() const {
    if (cameraAxes) return cameraAxes[1];
    if (cameraMatrix) return D3DXVECTOR3(cameraMatrix->_31, cameraMatrix->_32, cameraMatrix->_33);
    return D3DXVECTOR3(0.0f, 0.0f, 1.0f);
}

float SceneContext::ActiveWarpRamp() const {
    if (!warpActive || !*warpActive || !warpRamp) return 0.0f;
    return *warpRamp;
}
