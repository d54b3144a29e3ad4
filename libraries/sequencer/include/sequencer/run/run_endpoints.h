#pragma once

#include <QUuid>

//! The fixed bus endpoints that the run objects address.
namespace RunEndpoints {
//! The results manager, which records the run.
inline const QUuid c_resultsManagerId { QStringLiteral("{eebad5e9-90c7-423b-be2b-3ede652443d6}") };
//! The information server, which publishes the run status to plant systems.
inline const QUuid c_informationServerId { QStringLiteral("{5bad5cb4-96f6-47ac-8455-2ab33f3deef8}") };
//! The application, which plays the run's sounds.
inline const QUuid c_applicationId { QStringLiteral("{73b1ab0e-1f59-41da-8fbe-e50089ca429a}") };
//! The sequencer, which takes remote-control commands and the results manager's answers.
inline const QUuid c_sequencerId { QStringLiteral("{08ce786e-b99a-4895-b8a5-c0177acfdde6}") };
} // namespace RunEndpoints
