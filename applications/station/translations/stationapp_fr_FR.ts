<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_GB">
<context>
    <name></name>
    <message id="_Add">
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message id="_Cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="_Delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="_Delete_also_associated_file">
        <source>Also delete the associated file</source>
        <translation>Supprimer aussi le fichier associé</translation>
    </message>
    <message id="_Delete_confirm_file">
        <source>Confirm the deletion of the following file:</source>
        <translation>Confirmez la suppression du fichier suivant :</translation>
    </message>
    <message id="_Delete_result_failed">
        <source>Failed to delete result &apos;%1&apos;: %2</source>
        <translation>Impossible de supprimer le résultat « %1 » : %2</translation>
    </message>
    <message id="_Duplicate">
        <source>Duplicate</source>
        <translation>Dupliquer</translation>
    </message>
    <message id="_Edit">
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message id="_Exit">
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message id="_Move_down">
        <source>Move down</source>
        <translation>Descendre</translation>
    </message>
    <message id="_Move_up">
        <source>Move up</source>
        <translation>Monter</translation>
    </message>
    <message id="_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="_Save">
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message id="ActionCreationPopup_Add_action">
        <source>Add action</source>
        <translation>Ajouter une action</translation>
    </message>
    <message id="ActionCreationPopup_Edit_action">
        <source>Edit action</source>
        <translation>Modifier l&apos;action</translation>
    </message>
    <message id="ActionCreationPopup_Edit_actions">
        <source>Edit actions</source>
        <translation>Modifier les actions</translation>
    </message>
    <message id="ActionCreationPopup_First_action">
        <source>First action</source>
        <translation>Première action</translation>
    </message>
    <message id="ActionCreationPopup_Last_action">
        <source>Last action</source>
        <translation>Dernière action</translation>
    </message>
    <message id="ActionCreationPopup_Next_action">
        <source>Next action</source>
        <translation>Action suivante</translation>
    </message>
    <message id="ActionCreationPopup_Previous_action">
        <source>Previous action</source>
        <translation>Action précédente</translation>
    </message>
    <message id="AnalogInputStepParameters_A">
        <source>A</source>
        <translation>A</translation>
    </message>
    <message id="AnalogInputStepParameters_Analog_Input">
        <source>Analog Input</source>
        <translation>Entrée analogique</translation>
    </message>
    <message id="AnalogInputStepParameters_B">
        <source>B</source>
        <translation>B</translation>
    </message>
    <message id="AnalogInputStepParameters_Channel">
        <source>Channel</source>
        <translation>Voie</translation>
    </message>
    <message id="AnalogInputStepParameters_Converted_Value___Ax___B">
        <source>Converted Value = Ax + B</source>
        <translation>Valeur convertie = Ax + B</translation>
    </message>
    <message id="AnalogInputStepParameters_is_disconnected">
        <source>is disconnected</source>
        <translation>est déconnecté</translation>
    </message>
    <message id="AnalogInputStepParameters_Lower_limit">
        <source>Lower limit</source>
        <translation>Limite inférieure</translation>
    </message>
    <message id="AnalogInputStepParameters_Raw_value">
        <source>Raw value</source>
        <translation>Valeur brute</translation>
    </message>
    <message id="AnalogInputStepParameters_Save_lower_limit">
        <source>Save lower limit</source>
        <translation>Enregistrer la limite inférieure</translation>
    </message>
    <message id="AnalogInputStepParameters_Save_upper_limit">
        <source>Save upper limit</source>
        <translation>Enregistrer la limite supérieure</translation>
    </message>
    <message id="AnalogInputStepParameters_Teach">
        <source>Teach</source>
        <translation>Apprendre</translation>
    </message>
    <message id="AnalogInputStepParameters_Teach_bondaries">
        <source>Teach bondaries</source>
        <translation>Apprendre les limites</translation>
    </message>
    <message id="AnalogInputStepParameters_Unit">
        <source>Unit</source>
        <translation>Unité</translation>
    </message>
    <message id="AnalogInputStepParameters_Upper_limit">
        <source>Upper limit</source>
        <translation>Limite supérieure</translation>
    </message>
    <message id="BeApiClient_Failed_to_build_SSL_configuration">
        <source>Failed to build SSL configuration</source>
        <translation>Impossible de construire la configuration SSL</translation>
    </message>
    <message id="BeApiClient_HTTP_connection_successful">
        <source>HTTP connection successful (status 200)</source>
        <translation>Connexion HTTP réussie (statut 200)</translation>
    </message>
    <message id="BeApiClient_HTTPS_connection_successful">
        <source>HTTPS connection successful (status 200)</source>
        <translation>Connexion HTTPS réussie (statut 200)</translation>
    </message>
    <message id="BeApiClient_No_target_address">
        <source>No target address available</source>
        <translation>Aucune adresse cible disponible</translation>
    </message>
    <message id="BeApiClient_Test_failed__1">
        <source>Test failed: %1</source>
        <translation>Échec du test : %1</translation>
    </message>
    <message id="BeApiServer_test_failed_http">
        <source>The test request failed: %1</source>
        <translation>La requête de test a échoué : %1</translation>
    </message>
    <message id="BeApiServer_test_no_request">
        <source>The test request did not reach the server (check the TLS mode and the certificates)</source>
        <translation>La requête de test n&apos;a pas atteint le serveur (vérifiez le mode TLS et les certificats)</translation>
    </message>
    <message id="BeApiServer_test_port_occupied">
        <source>Port %1 is already in use: stop the program that holds it and try again</source>
        <translation>Le port %1 est déjà utilisé : arrêtez le programme qui l&apos;occupe et réessayez</translation>
    </message>
    <message id="BeApiServer_test_server_destroyed">
        <source>The test server stopped before the test request</source>
        <translation>Le serveur de test s&apos;est arrêté avant la requête de test</translation>
    </message>
    <message id="BeApiServer_test_success">
        <source>The API server answered on port %1</source>
        <translation>Le serveur API a répondu sur le port %1</translation>
    </message>
    <message id="BeApiServer_test_timeout">
        <source>The API server did not answer within 5 seconds</source>
        <translation>Le serveur API n&apos;a pas répondu dans les 5 secondes</translation>
    </message>
    <message id="BeConfigRavikParameters_Details_image_folder_does_not_exist_@1">
        <source>The details image folder @1 does not exist</source>
        <translation>Le dossier des images de détail @1 n&apos;existe pas</translation>
    </message>
    <message id="BeConfigRavikParameters_Exportation_succeeded_with_@1_file_s">
        <source>Copy done: @1 file(s)</source>
        <translation>Copie terminée : @1 fichier(s)</translation>
    </message>
    <message id="BeConfigRavikParameters_Failed_to_copy_@1_file_s_@2_from_@3_to_@4">
        <source>@1 file(s) could not be copied from @3 to @4: @2</source>
        <translation>@1 fichier(s) n&apos;ont pas pu être copiés de @3 vers @4 : @2</translation>
    </message>
    <message id="BeConfigRavikParameters_Failed_to_create_destination_path_@1">
        <source>Cannot create the destination folder @1</source>
        <translation>Impossible de créer le dossier de destination @1</translation>
    </message>
    <message id="BeConfigRavikParameters_Source_is_destination_@1">
        <source>The folder @1 is both the source and the destination</source>
        <translation>Le dossier @1 est à la fois la source et la destination</translation>
    </message>
    <message id="BeFileBrowser_Failed_to_create_folder__1">
        <source>Failed to create folder &apos;%1&apos;</source>
        <translation>Impossible de créer le dossier « %1 »</translation>
    </message>
    <message id="BeFileBrowser_Failed_to_remove_file">
        <source>Failed to remove file</source>
        <translation>Impossible de supprimer le fichier</translation>
    </message>
    <message id="BeFileBrowser_Folder_not_answering">
        <source>The folder does not answer: its share may be gone</source>
        <translation>Le dossier ne répond pas : son partage a peut-être disparu</translation>
    </message>
    <message id="BeFileBrowser_File_no_longer_exists">
        <source>File no longer exists</source>
        <translation>Le fichier n&apos;existe plus</translation>
    </message>
    <message id="BeFileBrowser_File_outside_storage_folder">
        <source>File is outside the storage folder</source>
        <translation>Le fichier est hors du dossier de stockage</translation>
    </message>
    <message id="BeFileBrowser_Folder__1_already_exists">
        <source>Folder &apos;%1&apos; already exists</source>
        <translation>Le dossier « %1 » existe déjà</translation>
    </message>
    <message id="BeFileBrowser_Invalid_folder_name">
        <source>Invalid folder name</source>
        <translation>Nom de dossier invalide</translation>
    </message>
    <message id="BeFileBrowser_Invalid_folder_name_after_sanitization">
        <source>Invalid folder name after sanitization</source>
        <translation>Nom de dossier invalide une fois les caractères interdits retirés</translation>
    </message>
    <message id="BeFileBrowser_No_file_selected">
        <source>No file selected</source>
        <translation>Aucun fichier sélectionné</translation>
    </message>
    <message id="BeFileBrowser_Only_files_can_be_deleted">
        <source>Only files can be deleted, not folders</source>
        <translation>Seuls les fichiers peuvent être supprimés, pas les dossiers</translation>
    </message>
    <message id="BeMaintenanceStorage_B_kB_MB_GB_TB">
        <source>B;kB;MB;GB;TB</source>
        <translation>o;ko;Mo;Go;To</translation>
    </message>
    <message id="BeMaintenanceStorage_Backup">
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message id="BeMaintenanceStorage_Backup_to_USB">
        <source>Backup to USB key</source>
        <translation>Sauvegarder sur clé USB</translation>
    </message>
    <message id="BeMaintenanceStorage_Certificates_folder___1__is_not_in_the_configuration_folder">
        <source>The certificates folder %1 is not inside the configuration folder: it cannot be saved with it</source>
        <translation>Le dossier des certificats %1 n&apos;est pas dans le dossier de configuration : il ne peut pas être sauvegardé avec lui</translation>
    </message>
    <message id="BeMaintenanceStorage_Configuration">
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message id="BeMaintenanceStorage_Database_Results">
        <source>Results databases</source>
        <translation>Bases de résultats</translation>
    </message>
    <message id="BeMaintenanceStorage_Delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="BeMaintenanceStorage_Free_space">
        <source>Free space</source>
        <translation>Espace libre</translation>
    </message>
    <message id="BeMaintenanceStorage_From_date">
        <source>From date</source>
        <translation>À partir du</translation>
    </message>
    <message id="BeMaintenanceStorage_Logs">
        <source>Logs</source>
        <translation>Journaux</translation>
    </message>
    <message id="BeMaintenanceStorage_Media">
        <source>Media</source>
        <translation>Médias</translation>
    </message>
    <message id="BeMaintenanceStorage_Older_than">
        <source>Older than</source>
        <translation>Antérieurs au</translation>
    </message>
    <message id="BeMaintenanceStorage_PDF_Results">
        <source>PDF reports</source>
        <translation>Rapports PDF</translation>
    </message>
    <message id="BeMaintenanceStorage_Restore">
        <source>Restore</source>
        <translation>Restauration</translation>
    </message>
    <message id="BeMaintenanceStorage_Restore_from_USB">
        <source>Restore from USB key</source>
        <translation>Restaurer depuis une clé USB</translation>
    </message>
    <message id="BeMaintenanceStorage_Scripts">
        <source>Scripts</source>
        <translation>Scripts</translation>
    </message>
    <message id="BeMaintenanceStorage_Sequences">
        <source>Sequences</source>
        <translation>Séquences</translation>
    </message>
    <message id="BeMaintenanceStorage_Start_treatment_of___1">
        <source>Processing %1</source>
        <translation>Traitement de %1</translation>
    </message>
    <message id="BeMaintenanceStorage_Synchronize">
        <source>Synchronise</source>
        <translation>Synchroniser</translation>
    </message>
    <message id="BeMaintenanceStorage_System">
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message id="BeMaintenanceStorage_Tools_Backups">
        <source>Tool backups</source>
        <translation>Sauvegardes des outils</translation>
    </message>
    <message id="BeMaintenanceToolEzTester_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolHytorc_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolMitutoyoCaliper_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolMultispindle_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolNorbar_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolStahlwille_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolStanley_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolStanleyRiveter_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolTohnichiFd_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMaintenanceToolTohnichiFh_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="BeMqttClient_Broker_refused_connection">
        <source>Broker refused the connection (check username, password or ACL)</source>
        <translation>Le broker a refusé la connexion (vérifiez l&apos;utilisateur, le mot de passe ou les ACL)</translation>
    </message>
    <message id="BeMqttClient_Certificate_manager_unavailable">
        <source>Certificate manager unavailable</source>
        <translation>Gestionnaire de certificats indisponible</translation>
    </message>
    <message id="BeMqttClient_Connection_successful">
        <source>Connection successful</source>
        <translation>Connexion réussie</translation>
    </message>
    <message id="BeMqttClient_Connection_timed_out_after__1_seconds">
        <source>Connection timed out after %1 seconds</source>
        <translation>Délai de connexion dépassé après %1 secondes</translation>
    </message>
    <message id="BeMqttClient_Failed_to_build_TLS_configuration">
        <source>Failed to build TLS configuration</source>
        <translation>Impossible de construire la configuration TLS</translation>
    </message>
    <message id="BeMqttClient_MQTT_not_available">
        <source>MQTT support is not available in this build</source>
        <translation>Cette version du programme ne gère pas MQTT</translation>
    </message>
    <message id="BeServiceBase_Connection_manager_unavailable">
        <source>Internal error: connection manager unavailable</source>
        <translation>Erreur interne : gestionnaire de connexions indisponible</translation>
    </message>
    <message id="BeServiceBase_Connection_timeout">
        <source>Connection timeout</source>
        <translation>Délai de connexion dépassé</translation>
    </message>
    <message id="BeServiceBase_Failed_to_create_test_client">
        <source>Failed to create test client</source>
        <translation>Impossible de créer le client de test</translation>
    </message>
    <message id="BeServiceBase_mTLS_connection_established">
        <source>mTLS connection established (client certificate sent)</source>
        <translation>Connexion mTLS établie (certificat client envoyé)</translation>
    </message>
    <message id="BeServiceBase_Server_closed_connection">
        <source>Server closed connection (TLS mode mismatch or certificate rejected)</source>
        <translation>Le serveur a fermé la connexion (mode TLS différent ou certificat refusé)</translation>
    </message>
    <message id="BeServiceBase_TCP_connection_OK">
        <source>TCP connection OK (no encryption)</source>
        <translation>Connexion TCP OK (sans chiffrement)</translation>
    </message>
    <message id="BeServiceBase_TLS_connection_successful">
        <source>TLS connection successful</source>
        <translation>Connexion TLS réussie</translation>
    </message>
    <message id="BeValidityDateSelector_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="ButtonChoisePanel_Invalid_input">
        <source>Invalid input</source>
        <translation>Saisie invalide</translation>
    </message>
    <message id="ButtonInputActionPopup_Add_new_button">
        <source>Add new button</source>
        <translation>Ajouter un bouton</translation>
    </message>
    <message id="ButtonInputActionPopup_Button_text">
        <source>Button text</source>
        <translation>Texte du bouton</translation>
    </message>
    <message id="ButtonInputActionPopup_Edit_existing_button">
        <source>Edit existing button</source>
        <translation>Modifier le bouton</translation>
    </message>
    <message id="ButtonInputActionPopup_Invalid_value">
        <source>Invalid value</source>
        <translation>Valeur invalide</translation>
    </message>
    <message id="ButtonInputActionsList_Button_text">
        <source>Button text</source>
        <translation>Texte du bouton</translation>
    </message>
    <message id="ButtonInputActionsList_Buttons">
        <source>Buttons</source>
        <translation>Boutons</translation>
    </message>
    <message id="CaliperStepParameters_Condition">
        <source>Condition</source>
        <translation>Condition</translation>
    </message>
    <message id="CaliperStepParameters_Lower_limit">
        <source>Lower limit</source>
        <translation>Limite inférieure</translation>
    </message>
    <message id="CaliperStepParameters_Outil_de_mesure">
        <source>Measuring tool</source>
        <translation>Outil de mesure</translation>
    </message>
    <message id="CaliperStepParameters_Retries_allowed">
        <source>Retries allowed</source>
        <translation>Tentatives autorisées</translation>
    </message>
    <message id="CaliperStepParameters_Unit">
        <source>Unit</source>
        <translation>Unité</translation>
    </message>
    <message id="CaliperStepParameters_Upper_limit">
        <source>Upper limit</source>
        <translation>Limite supérieure</translation>
    </message>
    <message id="CameraView_Camera_source">
        <source>Camera source</source>
        <translation>Source de la caméra</translation>
    </message>
    <message id="CameraView_Refresh">
        <source>Take another picture</source>
        <translation>Reprendre la photo</translation>
    </message>
    <message id="CameraView_Take_the_picture">
        <source>Take the picture</source>
        <translation>Prendre la photo</translation>
    </message>
    <message id="ClonePanel_No_connected_workstation">
        <source>No other workstation answers on the network. A workstation of the Workstations tile shows here once it is connected.</source>
        <translation>Aucun autre poste ne répond sur le réseau. Un poste de la tuile Postes s&apos;affiche ici dès qu&apos;il est connecté.</translation>
    </message>
    <message id="ColumnActionPopup_Add___Edit_position">
        <source>Add / Edit position</source>
        <translation>Ajouter / modifier une position</translation>
    </message>
    <message id="ColumnActionPopup_Column_number">
        <source>Column number</source>
        <translation>Numéro de colonne</translation>
    </message>
    <message id="ColumnActionPopup_Name_is_incorrect">
        <source>Name is incorrect</source>
        <translation>Le nom est incorrect</translation>
    </message>
    <message id="ColumnActionPopup_Parameter_name">
        <source>Parameter name</source>
        <translation>Nom du paramètre</translation>
    </message>
    <message id="ColumnActionPopup_Position_value_is_incorrect">
        <source>Position value is incorrect</source>
        <translation>La valeur de position est incorrecte</translation>
    </message>
    <message id="ColumnsActionsList_Column_number">
        <source>Column number</source>
        <translation>Numéro de colonne</translation>
    </message>
    <message id="ColumnsActionsList_Parameter_name">
        <source>Parameter name</source>
        <translation>Nom du paramètre</translation>
    </message>
    <message id="ColumnsActionsList_Parameters">
        <source>Parameters</source>
        <translation>Paramètres</translation>
    </message>
    <message id="Configuration_Apply">
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message id="Configuration_Restart">
        <source>Restart</source>
        <translation>Redémarrer</translation>
    </message>
    <message id="Configuration_Update_list">
        <source>Update list</source>
        <translation>Actualiser la liste</translation>
    </message>
    <message id="ConfigurationBarcode_Barcode_settings">
        <source>Barcode settings</source>
        <translation>Paramètres des codes-barres</translation>
    </message>
    <message id="ConfigurationBarcode_Enter_exemple_value_to_test">
        <source>Enter exemple value to test</source>
        <translation>Saisissez une valeur d&apos;exemple à tester</translation>
    </message>
    <message id="ConfigurationBarcode_Mask">
        <source>Mask</source>
        <translation>Masque</translation>
    </message>
    <message id="ConfigurationBarcode_No_match">
        <source>No match</source>
        <translation>Aucune correspondance</translation>
    </message>
    <message id="ConfigurationBarcode_None">
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message id="ConfigurationBarcode_Output_">
        <source>Output:</source>
        <translation>Résultat :</translation>
    </message>
    <message id="ConfigurationBarcode_RegEx">
        <source>RegEx</source>
        <translation>RegEx</translation>
    </message>
    <message id="ConfigurationBarcode_Sequence_ID">
        <source>Sequence ID</source>
        <translation>ID de séquence</translation>
    </message>
    <message id="ConfigurationBarcode_Serial_number">
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message id="ConfigurationBarcode_Test">
        <source>Test</source>
        <translation>Tester</translation>
    </message>
    <message id="ConfigurationBarcode_Validator">
        <source>Validator</source>
        <translation>Validateur</translation>
    </message>
    <message id="ConfigurationBarcode_Validator_expression">
        <source>Validator expression</source>
        <translation>Expression du validateur</translation>
    </message>
    <message id="ConfigurationBarcode_Validator_type">
        <source>Validator type</source>
        <translation>Type de validateur</translation>
    </message>
    <message id="ConfigurationCertificates_File">
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message id="ConfigurationComments_Add_comment">
        <source>Add comment</source>
        <translation>Ajouter un commentaire</translation>
    </message>
    <message id="ConfigurationComments_comment">
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message id="ConfigurationComments_Comment">
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message id="ConfigurationComments_Comment_settings">
        <source>Comment settings</source>
        <translation>Paramètres des commentaires</translation>
    </message>
    <message id="ConfigurationComments_Edit_comment">
        <source>Edit comment</source>
        <translation>Modifier le commentaire</translation>
    </message>
    <message id="ConfigurationComments_Rework_comments">
        <source>Rework comments</source>
        <translation>Commentaires de retouche</translation>
    </message>
    <message id="ConfigurationComments_Skip_step_comments">
        <source>Skip step comments</source>
        <translation>Commentaires de saut d&apos;étape</translation>
    </message>
    <message id="ConfigurationCommunication_Mode_Default">
        <source>Communication: default configuration (shared)</source>
        <translation>Communication : configuration par défaut (partagée)</translation>
    </message>
    <message id="ConfigurationCommunication_Mode_Override">
        <source>Communication: profile override</source>
        <translation>Communication : configuration propre au profil</translation>
    </message>
    <message id="ConfigurationDirectories_Close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="ConfigurationDirectories_Directory_settings">
        <source>Directory settings</source>
        <translation>Paramètres des dossiers</translation>
    </message>
    <message id="ConfigurationDirectories_Location_name">
        <source>Location name</source>
        <translation>Nom de l&apos;emplacement</translation>
    </message>
    <message id="ConfigurationDirectories_Locations">
        <source>Locations</source>
        <translation>Emplacements</translation>
    </message>
    <message id="ConfigurationDirectories_Path">
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message id="ConfigurationDirectories_Reset">
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message id="ConfigurationDirectories_Reset_sync_database_confirmation_message">
        <source>This will delete the synchronization tracking database. All files will be re-compared between local and distant folders. No production data will be lost.</source>
        <translation>La base de suivi de la synchronisation va être supprimée. Tous les fichiers seront de nouveau comparés entre les dossiers local et distant. Aucune donnée de production ne sera perdue.</translation>
    </message>
    <message id="ConfigurationDirectories_Reset_synchronization_database">
        <source>Reset synchronization database</source>
        <translation>Réinitialiser la base de synchronisation</translation>
    </message>
    <message id="ConfigurationDirectories_Role">
        <source>Role</source>
        <translation>Rôle</translation>
    </message>
    <message id="ConfigurationDirectories_Synchronization_database_reset_done">
        <source>Synchronization database reset. Files will be re-compared with the server during the next sync cycle.</source>
        <translation>Base de synchronisation réinitialisée. Les fichiers seront de nouveau comparés avec le serveur au prochain cycle de synchronisation.</translation>
    </message>
    <message id="ConfigurationDirectories_Synchronization_database_reset_failed">
        <source>Failed to reset the synchronization database. Check the system logs for details.</source>
        <translation>Impossible de réinitialiser la base de synchronisation. Consultez les journaux du système.</translation>
    </message>
    <message id="ConfigurationGeneral_Force_auto_logout_for_all_users">
        <source>Force auto-logout for all users</source>
        <translation>Forcer la déconnexion automatique de tous les utilisateurs</translation>
    </message>
    <message id="ConfigurationGeneral_General_settings">
        <source>General settings</source>
        <translation>Paramètres généraux</translation>
    </message>
    <message id="ConfigurationGeneral_Hide_production_timer">
        <source>Hide production timer</source>
        <translation>Masquer le chronomètre de production</translation>
    </message>
    <message id="ConfigurationGeneral_Inactivity_delay_before_disconnection">
        <source>Inactivity delay before disconnection</source>
        <translation>Délai d&apos;inactivité avant déconnexion</translation>
    </message>
    <message id="ConfigurationGeneral_Line_name">
        <source>Line name</source>
        <translation>Nom de la ligne</translation>
    </message>
    <message id="ConfigurationGeneral_min">
        <source>min</source>
        <translation>min</translation>
    </message>
    <message id="ConfigurationGeneral_Prevent_operators_from_selecting_sequences_manually">
        <source>Prevent operators from selecting sequences manually</source>
        <translation>Empêcher les opérateurs de choisir les séquences à la main</translation>
    </message>
    <message id="ConfigurationGeneral_Sequence_timer_warning_threshold">
        <source>Sequence timer warning threshold</source>
        <translation>Seuil d&apos;alerte du chronomètre de séquence</translation>
    </message>
    <message id="ConfigurationGeneral_Sound_volume">
        <source>Sound volume</source>
        <translation>Volume sonore</translation>
    </message>
    <message id="ConfigurationGeneral_Workstation_name">
        <source>Workstation name</source>
        <translation>Nom du poste</translation>
    </message>
    <message id="ConfigurationGroups_Group_header">
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message id="ConfigurationGroups_Groups">
        <source>Groups</source>
        <translation>Groupes</translation>
    </message>
    <message id="ConfigurationGroups_Included_in_full_access">
        <source>Included in full access</source>
        <translation>Compris dans l&apos;accès complet</translation>
    </message>
    <message id="ConfigurationGroups_Restore_factory_defaults">
        <source>Restore factory defaults</source>
        <translation>Rétablir les réglages d&apos;usine</translation>
    </message>
    <message id="ConfigurationGroups_Right_header">
        <source>Right</source>
        <translation>Droit</translation>
    </message>
    <message id="ConfigurationGroups_Rights">
        <source>Rights</source>
        <translation>Droits</translation>
    </message>
    <message id="ConfigurationGroups_Title">
        <source>User groups settings</source>
        <translation>Paramètres des groupes d&apos;utilisateurs</translation>
    </message>
    <message id="ConfigurationNetwork_Auto__DHCP_">
        <source>Auto (DHCP)</source>
        <translation>Automatique (DHCP)</translation>
    </message>
    <message id="ConfigurationNetwork_Connected_network_interfaces">
        <source>Connected network interfaces</source>
        <translation>Interfaces réseau connectées</translation>
    </message>
    <message id="ConfigurationNetwork_Gateway">
        <source>Gateway</source>
        <translation>Passerelle</translation>
    </message>
    <message id="ConfigurationNetwork_Host_name">
        <source>Host name</source>
        <translation>Nom d&apos;hôte</translation>
    </message>
    <message id="ConfigurationNetwork_IP_address">
        <source>IP address</source>
        <translation>Adresse IP</translation>
    </message>
    <message id="ConfigurationNetwork_mac_adress_">
        <source>MAC address</source>
        <translation>Adresse MAC&#xa0;</translation>
    </message>
    <message id="ConfigurationNetwork_Mask">
        <source>Mask</source>
        <translation>Masque</translation>
    </message>
    <message id="ConfigurationNetwork_Network_identification">
        <source>Network identification</source>
        <translation>Identification réseau</translation>
    </message>
    <message id="ConfigurationNetwork_Network_settings">
        <source>Network settings</source>
        <translation>Paramètres réseau</translation>
    </message>
    <message id="ConfigurationNetwork_Refresh">
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message id="ConfigurationPage_Barcode">
        <source>Barcode</source>
        <translation>Codes-barres</translation>
    </message>
    <message id="ConfigurationPage_Comments">
        <source>Comments</source>
        <translation>Commentaires</translation>
    </message>
    <message id="ConfigurationPage_Communication">
        <source>Services</source>
        <translation>Services</translation>
    </message>
    <message id="ConfigurationPage_Directories">
        <source>Directories</source>
        <translation>Dossiers</translation>
    </message>
    <message id="ConfigurationPage_Download_backup_from_tool">
        <source>Download backup from tool</source>
        <translation>Télécharger la sauvegarde de l&apos;outil</translation>
    </message>
    <message id="ConfigurationPage_General">
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message id="ConfigurationPage_Home">
        <source>Home</source>
        <translation>Accueil</translation>
    </message>
    <message id="ConfigurationPage_Network">
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message id="ConfigurationPage_Printers">
        <source>Printers</source>
        <translation>Imprimantes</translation>
    </message>
    <message id="ConfigurationPage_Regional_settings">
        <source>Regional settings</source>
        <translation>Paramètres régionaux</translation>
    </message>
    <message id="ConfigurationPage_Report_templates">
        <source>Report templates</source>
        <translation>Modèles de rapport</translation>
    </message>
    <message id="ConfigurationPage_Sequence">
        <source>Sequence</source>
        <translation>Séquence</translation>
    </message>
    <message id="ConfigurationPage_Services">
        <source>Services</source>
        <translation>Services</translation>
    </message>
    <message id="ConfigurationPage_The_application_will_now_restart_to_apply_the_changes_">
        <source>The application will now restart to apply the changes.</source>
        <translation>Le programme va redémarrer pour appliquer les modifications.</translation>
    </message>
    <message id="ConfigurationPage_User_groups">
        <source>User groups</source>
        <translation>Groupes d&apos;utilisateurs</translation>
    </message>
    <message id="ConfigurationPage_Users">
        <source>Users</source>
        <translation>Utilisateurs</translation>
    </message>
    <message id="ConfigurationPage_Workplace">
        <source>Workplace</source>
        <translation>Espace de travail</translation>
    </message>
    <message id="ConfigurationPage_Workstation_Name_Required">
        <source>Workstation name is required before leaving the configuration.</source>
        <translation>Le nom du poste est obligatoire avant de quitter la configuration.</translation>
    </message>
    <message id="ConfigurationPage_would_you_like_to_apply_the_changes">
        <source>Would you like to apply your changes?</source>
        <translation>Voulez-vous appliquer vos modifications ?</translation>
    </message>
    <message id="ConfigurationPrinter_Detected_printers">
        <source>Detected printers</source>
        <translation>Imprimantes détectées</translation>
    </message>
    <message id="ConfigurationPrinter_Domain_or_Address">
        <source>Domain or Address</source>
        <translation>Domaine ou adresse</translation>
    </message>
    <message id="ConfigurationPrinter_Install_printer">
        <source>Install printer</source>
        <translation>Installer l&apos;imprimante</translation>
    </message>
    <message id="ConfigurationPrinter_Installed_printers">
        <source>Installed printers</source>
        <translation>Imprimantes installées</translation>
    </message>
    <message id="ConfigurationPrinter_Location">
        <source>Location</source>
        <translation>Emplacement</translation>
    </message>
    <message id="ConfigurationPrinter_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="ConfigurationPrinter_no_queue_made">
        <source>The printer @1 is listed, but it has no print queue</source>
        <translation>L&apos;imprimante @1 est listée, mais elle n&apos;a pas de file d&apos;impression</translation>
    </message>
    <message id="ConfigurationPrinter_Print_queue">
        <source>Print queue</source>
        <translation>File CUPS</translation>
    </message>
    <message id="ConfigurationPrinter_Printers_settings">
        <source>Printers settings</source>
        <translation>Paramètres des imprimantes</translation>
    </message>
    <message id="ConfigurationPrinter_Protocol">
        <source>Protocol</source>
        <translation>Protocole</translation>
    </message>
    <message id="ConfigurationPrinter_Queue_disabled">
        <source>Disabled</source>
        <translation>Désactivée</translation>
    </message>
    <message id="ConfigurationPrinter_Queue_idle">
        <source>Idle</source>
        <translation>Prête</translation>
    </message>
    <message id="ConfigurationPrinter_queue_made">
        <source>The print queue of printer @1 is ready</source>
        <translation>La file d&apos;impression de l&apos;imprimante @1 est prête</translation>
    </message>
    <message id="ConfigurationPrinter_Queue_missing">
        <source>No print queue</source>
        <translation>Aucune file</translation>
    </message>
    <message id="ConfigurationPrinter_Queue_printing">
        <source>Printing</source>
        <translation>Impression en cours</translation>
    </message>
    <message id="ConfigurationPrinter_Queue_rejecting">
        <source>Rejecting jobs</source>
        <translation>Refuse les travaux</translation>
    </message>
    <message id="ConfigurationPrinter_test_page_printed">
        <source>The test page has been printed on printer @1</source>
        <translation>La page de test a été imprimée sur l&apos;imprimante @1</translation>
    </message>
    <message id="ConfigurationPrinter_test_page_sent">
        <source>The test page was sent to printer @1</source>
        <translation>La page de test a été envoyée à l&apos;imprimante @1</translation>
    </message>
    <message id="ConfigurationPrinter_test_page_waiting">
        <source>The test page is waiting at printer @1</source>
        <translation>La page de test est en attente sur l&apos;imprimante @1</translation>
    </message>
    <message id="ConfigurationRavikParameters_Add_a">
        <source>Add a</source>
        <translation>Ajouter une</translation>
    </message>
    <message id="ConfigurationRavikParameters_Are_you_sure_you_want_to_delete_the">
        <source>Are you sure you want to delete the</source>
        <translation>Voulez-vous vraiment supprimer la</translation>
    </message>
    <message id="ConfigurationRavikParameters_Circuit_breakers_picture_management_">
        <source>Circuit breakers picture management:</source>
        <translation>Gestion des images des disjoncteurs :</translation>
    </message>
    <message id="ConfigurationRavikParameters_column">
        <source>column</source>
        <translation>colonne</translation>
    </message>
    <message id="ConfigurationRavikParameters_Columns">
        <source>Columns</source>
        <translation>Colonnes</translation>
    </message>
    <message id="ConfigurationRavikParameters_Confirm_deletion">
        <source>Confirm deletion</source>
        <translation>Confirmer la suppression</translation>
    </message>
    <message id="ConfigurationRavikParameters_Control_torque_factor_">
        <source>Control torque factor:</source>
        <translation>Facteur de couple de contrôle :</translation>
    </message>
    <message id="ConfigurationRavikParameters_Electrical">
        <source>Electrical</source>
        <translation>Électrique</translation>
    </message>
    <message id="ConfigurationRavikParameters_Exceptions_">
        <source>Exceptions:</source>
        <translation>Exceptions :</translation>
    </message>
    <message id="ConfigurationRavikParameters_Export_circuit_breakers_pictures">
        <source>Export circuit breakers pictures</source>
        <translation>Exporter les images des disjoncteurs</translation>
    </message>
    <message id="ConfigurationRavikParameters_Import_and_replace_circuit_breakers_pictures">
        <source>Import and replace circuit breakers pictures</source>
        <translation>Importer et remplacer les images des disjoncteurs</translation>
    </message>
    <message id="ConfigurationRavikParameters_Mechanical">
        <source>Mecanical</source>
        <translation>Mécanique</translation>
    </message>
    <message id="ConfigurationRavikParameters_Modify_the">
        <source>Modify the</source>
        <translation>Modifier la</translation>
    </message>
    <message id="ConfigurationRavikParameters_RAVIK_parameters_configuration">
        <source>RAVIK parameters configuration</source>
        <translation>Configuration des paramètres RAVIK</translation>
    </message>
    <message id="ConfigurationRavikParameters_Save">
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message id="ConfigurationRavikParameters_Save_and_close">
        <source>Save and close</source>
        <translation>Enregistrer et fermer</translation>
    </message>
    <message id="ConfigurationRavikParameters_Select_destination_folder">
        <source>Select destination folder</source>
        <translation>Choisir le dossier de destination</translation>
    </message>
    <message id="ConfigurationRavikParameters_value">
        <source>value</source>
        <translation>valeur</translation>
    </message>
    <message id="ConfigurationRavikParameters_Values">
        <source>Values</source>
        <translation>Valeurs</translation>
    </message>
    <message id="ConfigurationRavikParameters_Workstation_type_">
        <source>Workstation type:</source>
        <translation>Type de poste :</translation>
    </message>
    <message id="ConfigurationRegion_Date">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="ConfigurationRegion_Date___Time">
        <source>Date / Time</source>
        <translation>Date / heure</translation>
    </message>
    <message id="ConfigurationRegion_Date_format">
        <source>Date format</source>
        <translation>Format de date</translation>
    </message>
    <message id="ConfigurationRegion_Date_time_and_regional_settings">
        <source>Date time and regional settings</source>
        <translation>Date, heure et paramètres régionaux</translation>
    </message>
    <message id="ConfigurationRegion_Display_date">
        <source>Display date</source>
        <translation>Afficher la date</translation>
    </message>
    <message id="ConfigurationRegion_Display_seconds">
        <source>Display seconds</source>
        <translation>Afficher les secondes</translation>
    </message>
    <message id="ConfigurationRegion_Distance">
        <source>Distance</source>
        <translation>Longueur</translation>
    </message>
    <message id="ConfigurationRegion_Enable_network_time_synchronization__NTP_">
        <source>Enable network time synchronization (NTP)</source>
        <translation>Synchroniser l&apos;heure par le réseau (NTP)</translation>
    </message>
    <message id="ConfigurationRegion_Hour_format">
        <source>Hour format</source>
        <translation>Format de l&apos;heure</translation>
    </message>
    <message id="ConfigurationRegion_Keyboard_layout">
        <source>Keyboard layout</source>
        <translation>Disposition du clavier</translation>
    </message>
    <message id="ConfigurationRegion_Language">
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message id="ConfigurationRegion_NTP_server_address">
        <source>NTP server address</source>
        <translation>Adresse du serveur NTP</translation>
    </message>
    <message id="ConfigurationRegion_Temperature">
        <source>Temperature</source>
        <translation>Température</translation>
    </message>
    <message id="ConfigurationRegion_Time">
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message id="ConfigurationRegion_Timezone_city">
        <source>Timezone city</source>
        <translation>Ville du fuseau horaire</translation>
    </message>
    <message id="ConfigurationRegion_Timezone_region">
        <source>Timezone region</source>
        <translation>Région du fuseau horaire</translation>
    </message>
    <message id="ConfigurationRegion_Torque">
        <source>Torque</source>
        <translation>Couple</translation>
    </message>
    <message id="ConfigurationRegion_Units">
        <source>Units</source>
        <translation>Unités</translation>
    </message>
    <message id="ConfigurationRegion_user_auto_ntp">
        <source>Use default NTP server</source>
        <translation>Utiliser le serveur NTP par défaut</translation>
    </message>
    <message id="ConfigurationRegion_Weight">
        <source>Weight</source>
        <translation>Poids</translation>
    </message>
    <message id="ConfigurationSequence_Add_relation">
        <source>Add relation</source>
        <translation>Ajouter une correspondance</translation>
    </message>
    <message id="ConfigurationSequence_Automatic_Launch_sequence_by_script">
        <source>Launch sequence by script</source>
        <translation>Lancer la séquence par un script</translation>
    </message>
    <message id="ConfigurationSequence_Automatic_serial_number_increment">
        <source>Automatic serial number increment</source>
        <translation>Incrémentation automatique du numéro de série</translation>
    </message>
    <message id="ConfigurationSequence_Binary_code">
        <source>Binary code</source>
        <translation>Code binaire</translation>
    </message>
    <message id="ConfigurationSequence_Data_file_name">
        <source>Data file name</source>
        <translation>Nom du fichier de données</translation>
    </message>
    <message id="ConfigurationSequence_Edit_relation">
        <source>Edit retlation</source>
        <translation>Modifier la correspondance</translation>
    </message>
    <message id="ConfigurationSequence_Loop_sequences">
        <source>Loop sequences</source>
        <translation>Séquences en boucle</translation>
    </message>
    <message id="ConfigurationSequence_Save_input_states_in_variable">
        <source>Save input states in variable</source>
        <translation>Enregistrer l&apos;état des entrées dans une variable</translation>
    </message>
    <message id="ConfigurationSequence_Sequence_Io_Launch_check">
        <source>Enable I/O launch of sequences</source>
        <translation>Lancer les séquences par les entrées/sorties</translation>
    </message>
    <message id="ConfigurationSequence_sequence_relation_table">
        <source>I/O to sequence relation table</source>
        <translation>Table de correspondance entrées/sorties et séquences</translation>
    </message>
    <message id="ConfigurationSequence_Sequence_settings">
        <source>Sequence settings</source>
        <translation>Paramètres des séquences</translation>
    </message>
    <message id="ConfigurationSequence_status_to_output">
        <source>Set ready status to output</source>
        <translation>Signaler l&apos;état prêt sur une sortie</translation>
    </message>
    <message id="ConfigurationServices_No_Config">
        <source>No service configuration available</source>
        <translation>Aucune configuration de service disponible</translation>
    </message>
    <message id="ConfigurationServices_Select_Service">
        <source>Select a service from the menu</source>
        <translation>Choisissez un service dans le menu</translation>
    </message>
    <message id="ConfigurationTemplate_Hide_preview">
        <source>Hide preview</source>
        <translation>Masquer l&apos;aperçu</translation>
    </message>
    <message id="ConfigurationTemplate_Show_preview">
        <source>Show preview</source>
        <translation>Afficher l&apos;aperçu</translation>
    </message>
    <message id="ConfigurationTemplates_Company_address">
        <source>Company address</source>
        <translation>Adresse de l&apos;entreprise</translation>
    </message>
    <message id="ConfigurationTemplates_Company_logo">
        <source>Company logo</source>
        <translation>Logo de l&apos;entreprise</translation>
    </message>
    <message id="ConfigurationTemplates_Error_preview_not_possible">
        <source>Error: the preview cannot be made</source>
        <translation>Erreur : l&apos;aperçu ne peut pas être produit</translation>
    </message>
    <message id="ConfigurationTemplates_Error_printing_report_not_possible">
        <source>Error: the report cannot be printed</source>
        <translation>Erreur : le rapport ne peut pas être imprimé</translation>
    </message>
    <message id="ConfigurationTemplates_Generating_repport___">
        <source>Generating repport...</source>
        <translation>Création du rapport...</translation>
    </message>
    <message id="ConfigurationTemplates_Report_footer">
        <source>Report footer</source>
        <translation>Pied de page du rapport</translation>
    </message>
    <message id="ConfigurationTemplates_Report_templates">
        <source>Report templates</source>
        <translation>Modèles de rapport</translation>
    </message>
    <message id="ConfigurationTemplates_Template_files">
        <source>Template files</source>
        <translation>Fichiers de modèle</translation>
    </message>
    <message id="ConfigurationTemplates_Templates">
        <source>Templates</source>
        <translation>Modèles</translation>
    </message>
    <message id="ConfigurationUsers_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="ConfigurationUsers_Role">
        <source>Role</source>
        <translation>Rôle</translation>
    </message>
    <message id="ConfigurationUsers_Users">
        <source>Users</source>
        <translation>Utilisateurs</translation>
    </message>
    <message id="ConfigurationUsers_Users_settings">
        <source>Users settings</source>
        <translation>Paramètres des utilisateurs</translation>
    </message>
    <message id="ConfigurationUsers_Validity">
        <source>Validity</source>
        <translation>Validité</translation>
    </message>
    <message id="ConstantsList_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="ConstantsList_Value">
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message id="ConstantsList_Variables_list">
        <source>Variables list</source>
        <translation>Liste des variables</translation>
    </message>
    <message id="DAppData_Administrator">
        <source>Administrator</source>
        <translation>Administrateur</translation>
    </message>
    <message id="DAppData_Analog_Input">
        <source>Analog input</source>
        <translation>Entrée analogique</translation>
    </message>
    <message id="DAppData_Assembly">
        <source>Assembly</source>
        <translation>Vissage</translation>
    </message>
    <message id="DAppData_Buttons_Input">
        <source>Buttons input</source>
        <translation>Saisie par boutons</translation>
    </message>
    <message id="DAppData_Controller">
        <source>Inspector</source>
        <translation>Contrôleur</translation>
    </message>
    <message id="DAppData_Digital_Input">
        <source>Digital input</source>
        <translation>Entrée TOR</translation>
    </message>
    <message id="DAppData_Digital_Output">
        <source>Digital output</source>
        <translation>Sortie TOR</translation>
    </message>
    <message id="DAppData_Expert_operator">
        <source>Expert operator</source>
        <translation>Opérateur expert</translation>
    </message>
    <message id="DAppData_External_Assembly">
        <source>External assembly</source>
        <translation>Vissage externe</translation>
    </message>
    <message id="DAppData_External_Data">
        <source>External data</source>
        <translation>Données externes</translation>
    </message>
    <message id="DAppData_External_results">
        <source>External results</source>
        <translation>Résultats externes</translation>
    </message>
    <message id="DAppData_Input_Polling">
        <source>Input polling</source>
        <translation>Scrutation d&apos;entrées</translation>
    </message>
    <message id="DAppData_Label_Print">
        <source>Label print</source>
        <translation>Impression d&apos;étiquette</translation>
    </message>
    <message id="DAppData_Maintenance">
        <source>Maintenance</source>
        <translation>Maintenance</translation>
    </message>
    <message id="DAppData_Measurement">
        <source>Measurement</source>
        <translation>Mesure</translation>
    </message>
    <message id="DAppData_Message">
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message id="DAppData_Methods">
        <source>Methods</source>
        <translation>Méthodes</translation>
    </message>
    <message id="DAppData_Operator">
        <source>Operator</source>
        <translation>Opérateur</translation>
    </message>
    <message id="DAppData_Photo_Input">
        <source>Photo input</source>
        <translation>Prise de photo</translation>
    </message>
    <message id="DAppData_Picking">
        <source>Picking</source>
        <translation>Prélèvement</translation>
    </message>
    <message id="DAppData_Sequence_Begin">
        <source>Sequence begin</source>
        <translation>Début de séquence</translation>
    </message>
    <message id="DAppData_Sequence_End">
        <source>Sequence end</source>
        <translation>Fin de séquence</translation>
    </message>
    <message id="DAppData_Stop_Input_Polling">
        <source>Stop input polling</source>
        <translation>Arrêt de la scrutation</translation>
    </message>
    <message id="DAppData_Sub_Sequence_Begin">
        <source>Sub-sequence begin</source>
        <translation>Début de sous-séquence</translation>
    </message>
    <message id="DAppData_Sub_Sequence_End">
        <source>Sub-sequence end</source>
        <translation>Fin de sous-séquence</translation>
    </message>
    <message id="DAppData_Switch">
        <source>Switch</source>
        <translation>Aiguillage</translation>
    </message>
    <message id="DAppData_Tool_backup">
        <source>Tool backup</source>
        <translation>Sauvegarde d&apos;outil</translation>
    </message>
    <message id="DAppData_User_Input">
        <source>User input</source>
        <translation>Saisie opérateur</translation>
    </message>
    <message id="DAppData_Variables_Extractor">
        <source>Variables extractor</source>
        <translation>Extraction de variables</translation>
    </message>
    <message id="DAppData_Vision">
        <source>Vision</source>
        <translation>Vision</translation>
    </message>
    <message id="DBeConfiguration_distance_unit">
        <source>Distance unit</source>
        <translation>Unité de longueur</translation>
    </message>
    <message id="DBeConfiguration_Error__invalid_region__city">
        <source>Error: invalid region or city</source>
        <translation>Erreur : région ou ville invalide</translation>
    </message>
    <message id="DBeConfiguration_Error_changing_system_time_zone_">
        <source>Error while changing the system time zone</source>
        <translation>Erreur lors du changement du fuseau horaire du système</translation>
    </message>
    <message id="DBeConfiguration_temperature_unit">
        <source>Temperature unit</source>
        <translation>Unité de température</translation>
    </message>
    <message id="DBeConfiguration_The_system_time_zone_has_been_successfully_changed_">
        <source>The system time zone has been changed</source>
        <translation>Le fuseau horaire du système a été changé</translation>
    </message>
    <message id="DBeConfiguration_torque_unit">
        <source>Torque unit</source>
        <translation>Unité de couple</translation>
    </message>
    <message id="DBeConfiguration_weight_unit">
        <source>Weight unit</source>
        <translation>Unité de poids</translation>
    </message>
    <message id="DCmdBackup_deviceQuendo_config_cannot_be_loadded_error">
        <source>The backup configuration of the controller cannot be loaded</source>
        <translation>La configuration de sauvegarde du contrôleur ne peut pas être chargée</translation>
    </message>
    <message id="DCmdBackup_deviceQuendo_dev_info_data_incorrect_error">
        <source>The controller&apos;s identification data are not valid</source>
        <translation>Les données d&apos;identification du contrôleur ne sont pas valides</translation>
    </message>
    <message id="DCmdBackup_deviceQuendo_dev_info_reading_registers_failed_error">
        <source>Reading the controller&apos;s registers failed</source>
        <translation>La lecture des registres du contrôleur a échoué</translation>
    </message>
    <message id="DCmdBackup_deviceQuendo_no_file_error">
        <source>No backup file name given</source>
        <translation>Aucun nom de fichier de sauvegarde indiqué</translation>
    </message>
    <message id="DCmdBackup_deviceQuendo_tool_software_version_err">
        <source>The controller&apos;s software version does not allow a backup</source>
        <translation>La version logicielle du contrôleur ne permet pas de sauvegarde</translation>
    </message>
    <message id="DCmdGetInfo_Controller_model">
        <source>Controller model</source>
        <translation>Modèle du contrôleur</translation>
    </message>
    <message id="DCmdGetInfo_Screwdriver_model">
        <source>Screwdriver model</source>
        <translation>Modèle de la visseuse</translation>
    </message>
    <message id="DCmdGetInfo_Screwdriver_S_N">
        <source>Screwdriver S/N</source>
        <translation>N° de série de la visseuse</translation>
    </message>
    <message id="DCmdGetInfo_Software_version">
        <source>Software version</source>
        <translation>Version logicielle</translation>
    </message>
    <message id="DOrder_Command_refused_to_start">
        <source>The command &quot;%1&quot; refused to start</source>
        <translation>La commande « %1 » a refusé de démarrer</translation>
    </message>
    <message id="DCmdSetLock_Lock_code_out_of_range">
        <source>the lock code &quot;%1&quot; is not one of 0 to 3</source>
        <translation>le code de verrouillage « %1 » n&apos;est pas compris entre 0 et 3</translation>
    </message>
    <message id="DQuendoRegister_Channel_lockChange">
        <source>Tool lock</source>
        <translation>Verrouillage de l&apos;outil</translation>
    </message>
    <message id="DQuendoRegister_Channel_presetChange">
        <source>Program selection</source>
        <translation>Choix du programme</translation>
    </message>
    <message id="DQuendoRegister_Channel_directionChange">
        <source>Direction change</source>
        <translation>Changement de sens</translation>
    </message>
    <message id="DQuendoRegister_Channel_direction">
        <source>Direction</source>
        <translation>Sens</translation>
    </message>
    <message id="DQuendoRegister_Channel_lockScreen">
        <source>Screen lock</source>
        <translation>Verrouillage de l&apos;écran</translation>
    </message>
    <message id="DQuendoRegister_Channel_motorRun">
        <source>Motor running</source>
        <translation>Moteur en marche</translation>
    </message>
    <message id="DQuendoRegister_Channel_currentPreset">
        <source>Current program</source>
        <translation>Programme en cours</translation>
    </message>
    <message id="DQuendoRegister_Channel_presets">
        <source>Programs</source>
        <translation>Programmes</translation>
    </message>
    <message id="DQuendoRegister_Channel_eventData">
        <source>Tightening results</source>
        <translation>Résultats de vissage</translation>
    </message>
    <message id="DQuendoRegister_Channel_alarmReset">
        <source>Alarm reset</source>
        <translation>Acquittement des alarmes</translation>
    </message>
    <message id="DQuendoRegister_Channel_torqueUnit">
        <source>Torque unit</source>
        <translation>Unité de couple</translation>
    </message>
    <message id="DQuendoRegister_Channel_not_configured">
        <source>the channel &quot;%1&quot; is not configured</source>
        <translation>la voie « %1 » n&apos;est pas configurée</translation>
    </message>
    <message id="DQuendoRegister_Channel_without_register">
        <source>the channel &quot;%1&quot; has no valid register</source>
        <translation>la voie « %1 » n&apos;a pas de registre valide</translation>
    </message>
    <message id="DQuendoRegister_Channel_without_write_type">
        <source>the channel &quot;%1&quot; has no register type to write</source>
        <translation>la voie « %1 » n&apos;a pas de type de registre en écriture</translation>
    </message>
    <message id="DQuendoRegister_Channel_without_read_type">
        <source>the channel &quot;%1&quot; has no register type to read</source>
        <translation>la voie « %1 » n&apos;a pas de type de registre en lecture</translation>
    </message>
    <message id="DQuendoRegister_Channel_without_size">
        <source>the channel &quot;%1&quot; has no valid size</source>
        <translation>la voie « %1 » n&apos;a pas de taille valide</translation>
    </message>
    <message id="DCmdStartTightening_No_program">
        <source>no program is given</source>
        <translation>aucun programme n&apos;est indiqué</translation>
    </message>
    <message id="DCmdGetInfo_Version">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="DCmdRestore_backup_file_not_contain_data">
        <source>The backup file holds no data</source>
        <translation>Le fichier de sauvegarde ne contient aucune donnée</translation>
    </message>
    <message id="DCmdRestore_backup_file_not_found">
        <source>The backup file cannot be found</source>
        <translation>Le fichier de sauvegarde est introuvable</translation>
    </message>
    <message id="DCmdRestore_backup_file_not_valid">
        <source>The backup file is not valid</source>
        <translation>Le fichier de sauvegarde n&apos;est pas valide</translation>
    </message>
    <message id="DCmdRestore_backup_file_not_valid_error_at_line">
        <source>The backup file is not valid at line</source>
        <translation>Le fichier de sauvegarde n&apos;est pas valide à la ligne</translation>
    </message>
    <message id="DCmdRestore_backup_registers_conf_cannot_load">
        <source>The register list of the restore cannot be loaded</source>
        <translation>La liste des registres de la restauration ne peut pas être chargée</translation>
    </message>
    <message id="DCmdRestore_device_info_empty">
        <source>The controller&apos;s identification is empty</source>
        <translation>L&apos;identification du contrôleur est vide</translation>
    </message>
    <message id="DCmdRestore_model_name_does_not_match">
        <source>The backup was made on another controller model</source>
        <translation>La sauvegarde a été faite sur un autre modèle de contrôleur</translation>
    </message>
    <message id="DCmdRestore_register_write_failed">
        <source>Writing a register of the controller failed</source>
        <translation>L&apos;écriture d&apos;un registre du contrôleur a échoué</translation>
    </message>
    <message id="DCmdRestore_start_end_preset_incorrect">
        <source>The first or last preset of the restore is not valid</source>
        <translation>Le premier ou le dernier programme de la restauration n&apos;est pas valide</translation>
    </message>
    <message id="DCmdRestore_torque_unit_incorrect">
        <source>The torque unit of the backup is not valid</source>
        <translation>L&apos;unité de couple de la sauvegarde n&apos;est pas valide</translation>
    </message>
    <message id="DCmdRestore_torque_unit_not_matching">
        <source>The torque unit of the backup differs from the controller&apos;s</source>
        <translation>L&apos;unité de couple de la sauvegarde diffère de celle du contrôleur</translation>
    </message>
    <message id="DCmdStart_Angle____">
        <source>Angle (°)</source>
        <translation>Angle (°)</translation>
    </message>
    <message id="DCmdStart_Bit_slot">
        <source>Bit slot</source>
        <translation>Emplacement d&apos;embout</translation>
    </message>
    <message id="DCmdStart_Position">
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message id="DCmdStart_Prog_">
        <source>Prog.</source>
        <translation>Prog.</translation>
    </message>
    <message id="DCmdStart_Prog_1_F_2N_S_3">
        <source>Prog %1 - F %2 N - S %3</source>
        <translation>Prog %1 - F %2 N - C %3</translation>
    </message>
    <message id="DCmdStart_Prog___1__C___2Nm__A___3_">
        <source>Prog %1 - C %2 Nm - A %3°</source>
        <translation>Prog %1 - C %2 Nm - A %3°</translation>
    </message>
    <message id="DCmdStart_Tool_not_ready">
        <source>Tool not ready</source>
        <translation>Outil non prêt</translation>
    </message>
    <message id="DCmdStart_Tool_not_ready__1">
        <source>Tool not ready: %1</source>
        <translation>Outil non prêt : %1</translation>
    </message>
    <message id="DCmdStart_Retries">
        <source>Retries left</source>
        <translation>Tentatives restantes</translation>
    </message>
    <message id="DCmdStart_Retries_remaining">
        <source>Retries remaining</source>
        <translation>Tentatives restantes</translation>
    </message>
    <message id="DCmdStart_Status">
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message id="DCmdStart_Torque__Nm_">
        <source>Torque (Nm)</source>
        <translation>Couple (Nm)</translation>
    </message>
    <message id="DCmdStartExternalResults_connecting_to_halvo">
        <source>Connecting to the other station...</source>
        <translation>Connexion à l&apos;autre poste...</translation>
    </message>
    <message id="DCmdStartExternalResults_connection_failed_retrying">
        <source>Connection failed, retrying</source>
        <translation>Échec de la connexion, nouvelle tentative&#xa0;</translation>
    </message>
    <message id="DCmdStartExternalResults_failed_to_get_response_from_halvo">
        <source>The other station did not answer</source>
        <translation>L&apos;autre poste n&apos;a pas répondu</translation>
    </message>
    <message id="DCmdStartPicking_Pick_to_light">
        <source>Pick-to-light position</source>
        <translation>Position pick-to-light</translation>
    </message>
    <message id="DCmdStartPicking_Quantity_to_pick">
        <source>Quantity to pick</source>
        <translation>Quantité à prélever</translation>
    </message>
    <message id="DCmdStartStep_Current_Value">
        <source>Current value</source>
        <translation>Valeur actuelle</translation>
    </message>
    <message id="DCmdStartStep_Last_Measurement">
        <source>Last measurement</source>
        <translation>Dernière mesure</translation>
    </message>
    <message id="DCmdStartStep_Lower_Limit">
        <source>Lower limit</source>
        <translation>Limite inférieure</translation>
    </message>
    <message id="DCmdStartStep_out_of_range">
        <source>Out of range</source>
        <translation>Hors limites&#xa0;</translation>
    </message>
    <message id="DCmdStartStep_Upper_limit">
        <source>Upper limit</source>
        <translation>Limite supérieure</translation>
    </message>
    <message id="DCmdStartStepPhotoInput_No_results_folder">
        <source>The photo cannot be stored: the run has no results folder</source>
        <translation>La photo ne peut pas être enregistrée : le cycle n&apos;a pas de dossier de résultats</translation>
    </message>
    <message id="DCmdStartStepPhotoInput_Photo_file_not_found">
        <source>The photo file cannot be found</source>
        <translation>Le fichier de la photo est introuvable</translation>
    </message>
    <message id="DCmdStartStepPhotoInput_Photo_file_path_is_empty">
        <source>No photo was taken</source>
        <translation>Aucune photo n&apos;a été prise</translation>
    </message>
    <message id="DCmdStartStepPhotoInput_Photo_not_moved">
        <source>The photo could not be moved into the results folder</source>
        <translation>La photo n&apos;a pas pu être déplacée dans le dossier de résultats</translation>
    </message>
    <message id="DCmdStartStepToolBackup_Uploading_backup_to_device">
        <source>Sending the backup to the device...</source>
        <translation>Envoi de la sauvegarde à l&apos;équipement...</translation>
    </message>
    <message id="DCmdTightening_Extracted_data_contains_one_unmanaged_action">
        <source>Extracted data contains one unmanaged action: %1</source>
        <translation>Les données extraites contiennent une action non gérée : %1</translation>
    </message>
    <message id="DCmdTightening_Extracted_data_contains_unmanaged_actions">
        <source>Extracted data contains %1 unmanaged actions: %2</source>
        <translation>Les données extraites contiennent %1 actions non gérées : %2</translation>
    </message>
    <message id="DCmdTightening_Fastening">
        <source>Tightening</source>
        <translation>Serrage</translation>
    </message>
    <message id="DCmdTightening_Locked">
        <source>Locked</source>
        <translation>Verrouillé</translation>
    </message>
    <message id="DCmdTightening_Loosening">
        <source>Loosening</source>
        <translation>Desserrage</translation>
    </message>
    <message id="DCmdTightening_Unlocked">
        <source>Unlocked</source>
        <translation>Déverrouillé</translation>
    </message>
    <message id="DGuiSequence_invalid_next_node">
        <source>The run cannot go on: the next step is not valid</source>
        <translation>Le cycle ne peut pas continuer : l&apos;étape suivante n&apos;est pas valide</translation>
    </message>
    <message id="DGuiSequence_rework_missing_exec_order">
        <source>The rework is stopped: the order of the steps of the run is missing, and action results could be lost</source>
        <translation>La retouche est arrêtée : l&apos;ordre des étapes du cycle manque et des résultats d&apos;actions pourraient être perdus</translation>
    </message>
    <message id="DGuiSequence_rework_missing_exec_order_chain">
        <source>The rework is stopped: the order of the steps of the run is incomplete, and action results could be lost</source>
        <translation>La retouche est arrêtée : l&apos;ordre des étapes du cycle est incomplet et des résultats d&apos;actions pourraient être perdus</translation>
    </message>
    <message id="DGuiStep_step_could_not_be_started">
        <source>The run cannot go on: the step &quot;%1&quot; could not be started</source>
        <translation>Le cycle ne peut pas continuer : l&apos;étape « %1 » n&apos;a pas pu être lancée</translation>
    </message>
    <message id="DGuiStep_Error__Step_already_done">
        <source>Error: step already done</source>
        <translation>Erreur : étape déjà faite</translation>
    </message>
    <message id="DGuiStep_Status_Done">
        <source>Done</source>
        <translation>Faites</translation>
    </message>
    <message id="DGuiStep_Status_Fail">
        <source>Failed</source>
        <translation>En échec</translation>
    </message>
    <message id="DGuiStep_Status_ToDo">
        <source>To do</source>
        <translation>À faire</translation>
    </message>
    <message id="DGuiStep_The_step_you_are_attempting_to_execute_has_already_been_done__Please_modify_your_sequence_in_the_editor_to_avoid_loops_">
        <source>The step you are trying to run has already been done. Please change the sequence in the editor to avoid loops.</source>
        <translation>L&apos;étape que vous essayez d&apos;exécuter a déjà été faite. Modifiez la séquence dans l&apos;éditeur pour éviter les boucles.</translation>
    </message>
    <message id="DigitalInputActionCreationPopup_Active_state_">
        <source>Active state:</source>
        <translation>État actif :</translation>
    </message>
    <message id="DigitalInputActionCreationPopup_Falling_Edge">
        <source>Falling Edge</source>
        <translation>Front descendant</translation>
    </message>
    <message id="DigitalInputActionCreationPopup_Input_Name">
        <source>Input Name</source>
        <translation>Nom de l&apos;entrée</translation>
    </message>
    <message id="DigitalInputActionCreationPopup_Invalid_channel">
        <source>Invalid channel</source>
        <translation>Voie invalide</translation>
    </message>
    <message id="DigitalInputActionCreationPopup_OFF">
        <source>OFF</source>
        <translation>Inactif</translation>
    </message>
    <message id="DigitalInputActionCreationPopup_ON">
        <source>ON</source>
        <translation>Actif</translation>
    </message>
    <message id="DigitalInputActionCreationPopup_Rising_Edge">
        <source>Rising Edge</source>
        <translation>Front montant</translation>
    </message>
    <message id="DigitalOutputActionCreationPopup_Blink">
        <source>Blink</source>
        <translation>Clignotement</translation>
    </message>
    <message id="DigitalOutputActionCreationPopup_Invalid_channel">
        <source>Invalid channel</source>
        <translation>Voie invalide</translation>
    </message>
    <message id="DigitalOutputActionCreationPopup_OFF">
        <source>OFF</source>
        <translation>Inactif</translation>
    </message>
    <message id="DigitalOutputActionCreationPopup_ON">
        <source>ON</source>
        <translation>Actif</translation>
    </message>
    <message id="DigitalOutputActionCreationPopup_ON_Duration__ms_">
        <source>ON Duration (ms)</source>
        <translation>Durée d&apos;activation (ms)</translation>
    </message>
    <message id="DigitalOutputActionCreationPopup_Output_Name">
        <source>Output Name</source>
        <translation>Nom de la sortie</translation>
    </message>
    <message id="DigitalOutputActionCreationPopup_Period_Duration__ms_">
        <source>Period Duration (ms)</source>
        <translation>Durée de la période (ms)</translation>
    </message>
    <message id="DigitalOutputActionCreationPopup_Pulse">
        <source>Pulse</source>
        <translation>Impulsion</translation>
    </message>
    <message id="Directories_Cannot_delete_from_share">
        <source>Cannot delete from the share</source>
        <translation>Impossible de supprimer sur le partage</translation>
    </message>
    <message id="Directories_Cannot_read_from_share">
        <source>Cannot read from the share</source>
        <translation>Impossible de lire sur le partage</translation>
    </message>
    <message id="Directories_Cannot_write_to_share">
        <source>Cannot write to the share</source>
        <translation>Impossible d&apos;écrire sur le partage</translation>
    </message>
    <message id="Directories_Connection_failed">
        <source>Connection failed</source>
        <translation>Échec de la connexion</translation>
    </message>
    <message id="Directories_Connection_successful">
        <source>Connection successful: the share can be written, read and cleaned</source>
        <translation>Connexion réussie : le partage peut être écrit, lu et nettoyé</translation>
    </message>
    <message id="Directories_Connection_timeout">
        <source>The connection timed out</source>
        <translation>Délai de connexion dépassé</translation>
    </message>
    <message id="Directories_Data_verification_failed">
        <source>The file read back from the share differs from the one written</source>
        <translation>Le fichier relu sur le partage diffère de celui qui a été écrit</translation>
    </message>
    <message id="Directories_Duplicate_alias">
        <source>The alias %1 is already used</source>
        <translation>L&apos;alias %1 est déjà utilisé</translation>
    </message>
    <message id="Directories_ERROR__Failure_to_access_to_alias_folder____1_">
        <source>ERROR: cannot reach the folder %1</source>
        <translation>ERREUR : impossible d&apos;atteindre le dossier %1</translation>
    </message>
    <message id="Directories_ERROR__Failure_to_create_the_instance_of_object____1_">
        <source>ERROR: cannot create the folder %1</source>
        <translation>ERREUR : impossible de créer le dossier %1</translation>
    </message>
    <message id="Directories_ERROR__Failure_to_find_the_alias_folder____1_">
        <source>ERROR: the folder %1 cannot be found</source>
        <translation>ERREUR : le dossier %1 est introuvable</translation>
    </message>
    <message id="Directories_Failed_to_create_test_folder">
        <source>Cannot create the test folder</source>
        <translation>Impossible de créer le dossier de test</translation>
    </message>
    <message id="Directories_Failure_to_find_this_alias_in_the_list">
        <source>This alias is no longer in the list</source>
        <translation>Cet alias n&apos;est plus dans la liste</translation>
    </message>
    <message id="Directories_FATAL_ERROR__Failure_to_access_to_internal_memory_folder____1_">
        <source>FATAL ERROR: cannot reach the internal storage folder %1</source>
        <translation>ERREUR FATALE : impossible d&apos;atteindre le dossier de stockage interne %1</translation>
    </message>
    <message id="Directories_FATAL_ERROR__Failure_to_create_internal_memory_folder____1_">
        <source>FATAL ERROR: cannot create the internal storage folder %1</source>
        <translation>ERREUR FATALE : impossible de créer le dossier de stockage interne %1</translation>
    </message>
    <message id="Directories_FATAL_ERROR__Failure_to_find_the_internal_memory_folder____1_">
        <source>FATAL ERROR: the internal storage folder %1 cannot be found</source>
        <translation>ERREUR FATALE : le dossier de stockage interne %1 est introuvable</translation>
    </message>
    <message id="Directories_Internal_error_test_folder_disappeared">
        <source>Internal error: the test folder has disappeared</source>
        <translation>Erreur interne : le dossier de test a disparu</translation>
    </message>
    <message id="Directories_Invalid_alias_name">
        <source>Invalid alias name: use letters, digits, &quot;-&quot; and &quot;_&quot; only</source>
        <translation>Nom d&apos;alias invalide : n&apos;utilisez que des lettres, des chiffres, « - » et « _ »</translation>
    </message>
    <message id="Directories_Invalid_folder_path">
        <source>Invalid folder path: it must stay inside the storage</source>
        <translation>Chemin de dossier invalide : il doit rester dans le stockage</translation>
    </message>
    <message id="Directories_Mount_point_not_accessible">
        <source>The share is mounted but its folder cannot be reached</source>
        <translation>Le partage est monté mais son dossier est inaccessible</translation>
    </message>
    <message id="Directories_Previous_test_still_cleaning_up">
        <source>The previous test is still being cleaned up: try again in a moment</source>
        <translation>Le test précédent est encore en cours de nettoyage : réessayez dans un instant</translation>
    </message>
    <message id="DMediaConstants_Image">
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message id="DMediaConstants_None">
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message id="DMediaConstants_One_column_to_the_left">
        <source>One column on the left</source>
        <translation>Une colonne à gauche</translation>
    </message>
    <message id="DMediaConstants_One_column_to_the_right">
        <source>One column on the right</source>
        <translation>Une colonne à droite</translation>
    </message>
    <message id="DMediaConstants_One_row_at_the_bottom">
        <source>One row at the bottom</source>
        <translation>Une ligne en bas</translation>
    </message>
    <message id="DMediaConstants_One_row_at_the_top">
        <source>One row at the top</source>
        <translation>Une ligne en haut</translation>
    </message>
    <message id="DMediaConstants_Only_one_panel">
        <source>One panel only</source>
        <translation>Un seul panneau</translation>
    </message>
    <message id="DMediaConstants_PDF">
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message id="DMediaConstants_Text">
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message id="DMediaConstants_Two_columns">
        <source>Two columns</source>
        <translation>Deux colonnes</translation>
    </message>
    <message id="DMediaConstants_Two_rows">
        <source>Two rows</source>
        <translation>Deux lignes</translation>
    </message>
    <message id="DMediaConstants_Video">
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message id="DPdfDocument_No_file__1">
        <source>There is no file &quot;%1&quot;</source>
        <translation>Le fichier « %1 » n&apos;existe pas</translation>
    </message>
    <message id="DPdfDocument_No_page__1_in_document__2">
        <source>None of the pages %1 is in the document &quot;%2&quot; (%3 page(s))</source>
        <translation>Aucune des pages %1 n&apos;est dans le document « %2 » (%3 page(s))</translation>
    </message>
    <message id="DPdfDocument_Not_a_PDF_document__1">
        <source>The file &quot;%1&quot; is not a readable PDF document</source>
        <translation>Le fichier « %1 » n&apos;est pas un document PDF lisible</translation>
    </message>
    <message id="DPdfDocument_Page__1_not_in_document__2">
        <source>Page %1 is not in the document &quot;%2&quot; (%3 page(s))</source>
        <translation>La page %1 n&apos;est pas dans le document « %2 » (%3 page(s))</translation>
    </message>
    <message id="DPdfDocument_Protected_by_a_password__1">
        <source>The document &quot;%1&quot; is protected by a password</source>
        <translation>Le document « %1 » est protégé par un mot de passe</translation>
    </message>
    <message id="DPythonScript_Cannot_execute_script_">
        <source>Cannot run the script:</source>
        <translation>Impossible d&apos;exécuter le script :</translation>
    </message>
    <message id="DPythonScript_Cannot_open_script_file_archive">
        <source>Cannot open the script archive</source>
        <translation>Impossible d&apos;ouvrir l&apos;archive du script</translation>
    </message>
    <message id="DPythonScript_Failed_to_create_temporary_directory">
        <source>Cannot create a temporary folder for the script</source>
        <translation>Impossible de créer un dossier temporaire pour le script</translation>
    </message>
    <message id="DPythonScript_Failed_to_extract_@1_resource">
        <source>Cannot extract the resource @1</source>
        <translation>Impossible d&apos;extraire la ressource @1</translation>
    </message>
    <message id="DPythonScript_Failed_to_start_Python_process">
        <source>The Python interpreter could not be started</source>
        <translation>L&apos;interpréteur Python n&apos;a pas pu être démarré</translation>
    </message>
    <message id="DPythonScript_File_@1_not_found_in_script_archive">
        <source>The file @1 is not in the script archive</source>
        <translation>Le fichier @1 n&apos;est pas dans l&apos;archive du script</translation>
    </message>
    <message id="DPythonScript_Invalid_script_path_must_be_script_file_or_directory">
        <source>Invalid script path: it must name a script file or a folder</source>
        <translation>Chemin de script invalide : il doit désigner un fichier de script ou un dossier</translation>
    </message>
    <message id="DPythonScript_Parameter_validation_failed_for_@1">
        <source>The parameter @1 is not valid</source>
        <translation>Le paramètre @1 n&apos;est pas valide</translation>
    </message>
    <message id="DPythonScript_Python_process_crashed">
        <source>The Python script crashed</source>
        <translation>Le script Python s&apos;est arrêté brutalement</translation>
    </message>
    <message id="DPythonScript_Python_process_timed_out">
        <source>The Python script did not finish in time</source>
        <translation>Le script Python ne s&apos;est pas terminé à temps</translation>
    </message>
    <message id="DPythonScript_Script_execution_failed_@1">
        <source>The script failed: @1</source>
        <translation>Le script a échoué : @1</translation>
    </message>
    <message id="DPythonScript_Script_file_is_invalid">
        <source>The script file is invalid</source>
        <translation>Le fichier de script n&apos;est pas valide</translation>
    </message>
    <message id="DPythonScript_script_is_not_valid">
        <source>the script is not valid</source>
        <translation>le script n&apos;est pas valide</translation>
    </message>
    <message id="DPythonScript_Script_path_not_found_@1">
        <source>Script not found: @1</source>
        <translation>Script introuvable : @1</translation>
    </message>
    <message id="DResultsManager_access_to_database_lost_err_msg">
        <source>Access to the results database was lost</source>
        <translation>L&apos;accès à la base de résultats a été perdu</translation>
    </message>
    <message id="DResultsManager_init_error_msg">
        <source>The results database of the run could not be opened</source>
        <translation>La base de résultats du cycle n&apos;a pas pu être ouverte</translation>
    </message>
    <message id="DResultsManager_sequence_launch_err_msg">
        <source>The run could not be started: its results cannot be recorded</source>
        <translation>Le cycle n&apos;a pas pu démarrer : ses résultats ne peuvent pas être enregistrés</translation>
    </message>
    <message id="DResultsManager_sequence_rework_err_msg">
        <source>The rework could not be started: its results cannot be recorded</source>
        <translation>La retouche n&apos;a pas pu démarrer : ses résultats ne peuvent pas être enregistrés</translation>
    </message>
    <message id="DResultsManager_step_result_corrected">
        <source>The step&apos;s result was corrected from its counters: @1 done, @2 failed, @3 to do</source>
        <translation>Le résultat de l&apos;étape a été corrigé d&apos;après ses compteurs : @1 faites, @2 en échec, @3 à faire</translation>
    </message>
    <message id="DStorageManagement_CANCELED">
        <source>CANCELLED</source>
        <translation>ANNULÉ</translation>
    </message>
    <message id="DStorageManagement_DONE">
        <source>DONE</source>
        <translation>TERMINÉ</translation>
    </message>
    <message id="DStorageManagement_FAILED">
        <source>FAILED</source>
        <translation>ÉCHEC</translation>
    </message>
    <message id="DStorageManagement_Failure_to_access_to_configuration_backup_folder___1__">
        <source>Cannot reach the configuration backup folder %1</source>
        <translation>Impossible d&apos;atteindre le dossier de sauvegarde de la configuration %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_backup_configuration__no_files_available_">
        <source>The configuration backup failed: there are no files to save</source>
        <translation>La sauvegarde de la configuration a échoué : il n&apos;y a aucun fichier à sauvegarder</translation>
    </message>
    <message id="DStorageManagement_Failure_to_commit_the_destination_file___1__">
        <source>Cannot finish writing the destination file %1</source>
        <translation>Impossible de terminer l&apos;écriture du fichier de destination %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_copy_file___1__">
        <source>Cannot copy the file %1</source>
        <translation>Impossible de copier le fichier %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_copy_the_file___1___source_and_destination_files_are_different_">
        <source>The copy of %1 failed: the source and destination files differ</source>
        <translation>La copie de %1 a échoué : les fichiers source et destination diffèrent</translation>
    </message>
    <message id="DStorageManagement_Failure_to_create_configuration_backup_package_file___1__">
        <source>Cannot create the configuration backup package %1</source>
        <translation>Impossible de créer le paquet de sauvegarde de la configuration %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_create_folder___1__on_USB_key_">
        <source>Cannot create the folder %1 on the USB key</source>
        <translation>Impossible de créer le dossier %1 sur la clé USB</translation>
    </message>
    <message id="DStorageManagement_Failure_to_create_to_destination_configuration_backup_folder___1__">
        <source>Cannot create the configuration backup folder %1</source>
        <translation>Impossible de créer le dossier de sauvegarde de la configuration %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_delete_file___1__">
        <source>Cannot delete the file %1</source>
        <translation>Impossible de supprimer le fichier %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_extract_configuration_backup_package">
        <source>Cannot unpack the configuration backup package</source>
        <translation>Impossible de décompresser le paquet de sauvegarde de la configuration</translation>
    </message>
    <message id="DStorageManagement_Failure_to_open_the_destiantion_file___1__to_write_it_">
        <source>Cannot open the destination file %1 to write it</source>
        <translation>Impossible d&apos;ouvrir le fichier de destination %1 en écriture</translation>
    </message>
    <message id="DStorageManagement_Failure_to_open_the_destination_file___1__to_controle_it_">
        <source>Cannot open the destination file %1 to check it</source>
        <translation>Impossible d&apos;ouvrir le fichier de destination %1 pour le vérifier</translation>
    </message>
    <message id="DStorageManagement_Failure_to_open_the_source_file___1__">
        <source>Cannot open the source file %1</source>
        <translation>Impossible d&apos;ouvrir le fichier source %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_read_all_the_destination_file___1__">
        <source>Cannot read the whole destination file %1</source>
        <translation>Impossible de lire en entier le fichier de destination %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_read_all_the_source_file___1__">
        <source>Cannot read the whole source file %1</source>
        <translation>Impossible de lire en entier le fichier source %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_remove_from_destination_the_already_present_file___1__">
        <source>Cannot remove the file %1 already at the destination</source>
        <translation>Impossible de supprimer le fichier %1 déjà présent à la destination</translation>
    </message>
    <message id="DStorageManagement_Failure_to_write_all_the_data_in_destination_file___1__">
        <source>Cannot write all the data into the destination file %1</source>
        <translation>Impossible d&apos;écrire toutes les données dans le fichier de destination %1</translation>
    </message>
    <message id="DStorageManagement_Failure_to_write_data__destination_file___1__is_empty_">
        <source>Writing failed: the destination file %1 is empty</source>
        <translation>L&apos;écriture a échoué : le fichier de destination %1 est vide</translation>
    </message>
    <message id="DStorageManagement_Impossible_to_create_destination_folder_">
        <source>Cannot create the destination folder</source>
        <translation>Impossible de créer le dossier de destination</translation>
    </message>
    <message id="DStorageManagement_Info__destination_file___1__already_exists_but_can_t_be_fully_read__so_replace_it_">
        <source>Info: the destination file %1 exists but cannot be read whole: it is replaced</source>
        <translation>Info : le fichier de destination %1 existe mais ne peut pas être lu en entier : il est remplacé</translation>
    </message>
    <message id="DStorageManagement_Info__destination_file___1__already_exists_but_can_t_be_open_to_controle_it__so_replace_it_">
        <source>Info: the destination file %1 exists but cannot be opened to check it: it is replaced</source>
        <translation>Info : le fichier de destination %1 existe mais ne peut pas être ouvert pour le vérifier : il est remplacé</translation>
    </message>
    <message id="DStorageManagement_Info__destination_file___1__already_exists_but_is_empty__so_replace_it_">
        <source>Info: the destination file %1 exists but is empty: it is replaced</source>
        <translation>Info : le fichier de destination %1 existe mais il est vide : il est remplacé</translation>
    </message>
    <message id="DStorageManagement_Info__existing_file___1__kept_unchanged__replacement_is_not_allowed_">
        <source>Info: the existing file %1 is kept as it is (it may not be replaced)</source>
        <translation>Info : le fichier existant %1 est conservé tel quel (il ne peut pas être remplacé)</translation>
    </message>
    <message id="DStorageManagement_Info__source_file___1__is_empty__so_not_copied_">
        <source>Info: the source file %1 is empty and is not copied</source>
        <translation>Info : le fichier source %1 est vide et n&apos;est pas copié</translation>
    </message>
    <message id="DStorageManagement_Source_folder_does_not_exist_">
        <source>The source folder does not exist:</source>
        <translation>Le dossier source n&apos;existe pas :</translation>
    </message>
    <message id="DStorageManagement_The_source_file___1__does_not_exist_">
        <source>The source file %1 does not exist</source>
        <translation>Le fichier source %1 n&apos;existe pas</translation>
    </message>
    <message id="DSyncDatabase_error_assoc_dir_copy_failed">
        <source>The file&apos;s folder could not be copied</source>
        <translation>Le dossier du fichier n&apos;a pas pu être copié</translation>
    </message>
    <message id="DSyncDatabase_error_copy_failed">
        <source>The copy failed</source>
        <translation>La copie a échoué</translation>
    </message>
    <message id="DSyncDatabase_error_copy_size_mismatch">
        <source>The copy has not the size of the file</source>
        <translation>La copie n&apos;a pas la taille du fichier</translation>
    </message>
    <message id="DSyncDatabase_error_distant_dir_missing">
        <source>The remote folder is missing</source>
        <translation>Le dossier distant est absent</translation>
    </message>
    <message id="DSyncDatabase_error_distant_dir_not_writable">
        <source>The remote folder cannot be written</source>
        <translation>Le dossier distant ne peut pas être écrit</translation>
    </message>
    <message id="DSyncDatabase_error_distant_file_missing">
        <source>The file is missing on the remote side</source>
        <translation>Le fichier est absent côté distant</translation>
    </message>
    <message id="DSyncDatabase_error_distant_rename_failed">
        <source>The remote file could not be renamed</source>
        <translation>Le fichier distant n&apos;a pas pu être renommé</translation>
    </message>
    <message id="DSyncDatabase_error_local_dir_remove_failed">
        <source>The local folder could not be removed</source>
        <translation>Le dossier local n&apos;a pas pu être supprimé</translation>
    </message>
    <message id="DSyncDatabase_error_local_file_missing">
        <source>The local file is missing</source>
        <translation>Le fichier local est absent</translation>
    </message>
    <message id="DSyncDatabase_error_local_file_not_readable">
        <source>The local file cannot be read</source>
        <translation>Le fichier local ne peut pas être lu</translation>
    </message>
    <message id="DSyncDatabase_error_max_retries_exceeded">
        <source>Too many failed attempts</source>
        <translation>Trop de tentatives en échec</translation>
    </message>
    <message id="DSyncDatabase_error_none">
        <source>No error</source>
        <translation>Aucune erreur</translation>
    </message>
    <message id="DSyncDatabase_error_rename_failed">
        <source>The file could not be renamed</source>
        <translation>Le fichier n&apos;a pas pu être renommé</translation>
    </message>
    <message id="DSyncDatabase_error_task_creation_failed">
        <source>The synchronisation task could not be created</source>
        <translation>La tâche de synchronisation n&apos;a pas pu être créée</translation>
    </message>
    <message id="DSyncDatabase_error_trash_delete_failed">
        <source>The file could not be moved to the recycle bin</source>
        <translation>Le fichier n&apos;a pas pu être mis à la corbeille</translation>
    </message>
    <message id="DSyncDatabase_error_unknown">
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message id="DTracesManager_SecurityLogger">
        <source>Security log</source>
        <translation>Journal de sécurité</translation>
    </message>
    <message id="DTracesManager_Syslog">
        <source>Syslog client</source>
        <translation>Client syslog</translation>
    </message>
    <message id="DTracesManager_UnknownService">
        <source>Unknown service</source>
        <translation>Service inconnu</translation>
    </message>
    <message id="EditActions_Export_actions">
        <source>Export actions</source>
        <translation>Exporter les actions</translation>
    </message>
    <message id="EditActions_Import_actions">
        <source>Import actions</source>
        <translation>Importer les actions</translation>
    </message>
    <message id="EditConstantPopup_Add_new_variable">
        <source>Add new variable</source>
        <translation>Ajouter une variable</translation>
    </message>
    <message id="EditConstantPopup_Column_name">
        <source>Column name</source>
        <translation>Nom de la colonne</translation>
    </message>
    <message id="EditConstantPopup_Edit_existing_variable">
        <source>Edit existing variable</source>
        <translation>Modifier la variable</translation>
    </message>
    <message id="EditConstantPopup_Name_already_exists">
        <source>Name already exists</source>
        <translation>Ce nom existe déjà</translation>
    </message>
    <message id="EditConstantPopup_Name_cannot_be_empty">
        <source>Name cannot be empty</source>
        <translation>Le nom ne peut pas être vide</translation>
    </message>
    <message id="EditConstantPopup_Parameter_name">
        <source>Parameter name</source>
        <translation>Nom du paramètre</translation>
    </message>
    <message id="EditorToolBar_Add_sub_sequence">
        <source>Add sub sequence</source>
        <translation>Ajouter une sous-séquence</translation>
    </message>
    <message id="EditorToolBar_Duplicate">
        <source>Duplicate</source>
        <translation>Dupliquer</translation>
    </message>
    <message id="EditorToolBar_Fit_content_in_view">
        <source>Fit content in view</source>
        <translation>Ajuster le contenu à la vue</translation>
    </message>
    <message id="EditSequencePanel_Binary_code_already_exist">
        <source>Binary code already exist</source>
        <translation>Ce code binaire existe déjà</translation>
    </message>
    <message id="EditSequencePanel_Confirm_delete_sequence">
        <source>Are you sure you want to delete the sequence &apos;%1&apos;?</source>
        <translation>Voulez-vous vraiment supprimer la séquence « %1 » ?</translation>
    </message>
    <message id="EditSequencePanel_Create_new">
        <source>Create new</source>
        <translation>Créer</translation>
    </message>
    <message id="EditSequencePanel_Delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="EditSequencePanel_Duplicate">
        <source>Duplicate</source>
        <translation>Dupliquer</translation>
    </message>
    <message id="EditSequencePanel_Edit">
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message id="EditSequencePanel_Job_Name">
        <source>Job Name</source>
        <translation>Nom de la séquence</translation>
    </message>
    <message id="EditTighteningActionParameters_Apply_tolerances_to_all_action">
        <source>Apply tolerances to all actions</source>
        <translation>Appliquer les tolérances à toutes les actions</translation>
    </message>
    <message id="EditTighteningActionParameters_Auto_switch_to_next_point">
        <source>Auto switch to next point</source>
        <translation>Passer automatiquement au point suivant</translation>
    </message>
    <message id="EditTighteningActionParameters_General">
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message id="EditTighteningActionParameters_Point_number">
        <source>Point number</source>
        <translation>Numéro du point&#xa0;</translation>
    </message>
    <message id="EditTighteningActionParameters_point_number">
        <source>point number</source>
        <translation>numéro du point&#xa0;</translation>
    </message>
    <message id="ERROR_No_file_found_with_this_reference">
        <source>No file found with this reference</source>
        <translation>Aucun fichier trouvé avec cette référence</translation>
    </message>
    <message id="ERROR_Not_numeric_value">
        <source>The value is not a number</source>
        <translation>La valeur n&apos;est pas un nombre</translation>
    </message>
    <message id="ERROR_Out_of_range_value">
        <source>The value is out of range</source>
        <translation>La valeur est hors limites</translation>
    </message>
    <message id="Exit_and_return_to_home_page">
        <source>Exit and return to home page</source>
        <translation>Quitter et revenir à l&apos;accueil</translation>
    </message>
    <message id="ExportSequencesPanel_fileDialog">
        <source>Save sequences files</source>
        <translation>Enregistrer les fichiers de séquences</translation>
    </message>
    <message id="ExternalDataStepParameters_File_name">
        <source>File name</source>
        <translation>Nom du fichier</translation>
    </message>
    <message id="ExternalDataStepParameters_Folder">
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message id="ExternalDataStepParameters_Preprocessing_script">
        <source>Preprocessing script</source>
        <translation>Script de prétraitement</translation>
    </message>
    <message id="ExternalDataStepParameters_Skipped_lines">
        <source>Skipped lines</source>
        <translation>Lignes ignorées</translation>
    </message>
    <message id="ExternalResultsStepParameters_connecting">
        <source>Connecting...</source>
        <translation>Connexion...</translation>
    </message>
    <message id="ExternalResultsStepParameters_connection_failed">
        <source>Connection failed</source>
        <translation>Échec de la connexion</translation>
    </message>
    <message id="ExternalResultsStepParameters_connection_successful">
        <source>Connection successful</source>
        <translation>Connexion réussie</translation>
    </message>
    <message id="ExternalResultsStepParameters_From_HALVO_Corvel">
        <source>From HALVO Corvel</source>
        <translation>Depuis un HALVO Corvel</translation>
    </message>
    <message id="ExternalResultsStepParameters_From_network_location">
        <source>From network location</source>
        <translation>Depuis un emplacement réseau</translation>
    </message>
    <message id="ExternalResultsStepParameters_Import_and_merge_results">
        <source>Import and merge results</source>
        <translation>Importer et fusionner les résultats</translation>
    </message>
    <message id="ExternalResultsStepParameters_PDF_Report_File_location">
        <source>PDF report file location</source>
        <translation>Emplacement du rapport PDF</translation>
    </message>
    <message id="ExternalResultsStepParameters_Raw_Result_file_location">
        <source>Raw result file location</source>
        <translation>Emplacement du fichier de résultats bruts</translation>
    </message>
    <message id="ExternalResultsStepParameters_save_sequence_status_in_variable">
        <source>Save sequence status in variable</source>
        <translation>Enregistrer l&apos;état de la séquence dans une variable</translation>
    </message>
    <message id="ExternalResultsStepParameters_Sequence_Id">
        <source>Sequence Id</source>
        <translation>ID de séquence</translation>
    </message>
    <message id="ExternalResultsStepParameters_Sequence_name">
        <source>Sequence name</source>
        <translation>Nom de la séquence</translation>
    </message>
    <message id="ExternalResultsStepParameters_Sequence_number">
        <source>Sequence number</source>
        <translation>Numéro de séquence</translation>
    </message>
    <message id="ExternalResultsStepParameters_Target_HALVO_Corvel_IP">
        <source>Target HALVO Corvel IP</source>
        <translation>IP du HALVO Corvel cible</translation>
    </message>
    <message id="ExternalResultsStepParameters_Test_connection">
        <source>Test connection</source>
        <translation>Tester la connexion</translation>
    </message>
    <message id="ExternalTighteningActionPopup_Parameter">
        <source>Parameter</source>
        <translation>Paramètre</translation>
    </message>
    <message id="ExternalTighteningActionPopup_Parameter_name">
        <source>Parameter name</source>
        <translation>Nom du paramètre</translation>
    </message>
    <message id="ExternalTighteningActionPopup_Reset_to_default">
        <source>Reset to default</source>
        <translation>Rétablir la valeur par défaut</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Action">
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Bit_Socket_Tray">
        <source>Bit Socket Tray</source>
        <translation>Plateau d&apos;embouts</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Continue_on_NOK">
        <source>Continue on NOK</source>
        <translation>Continuer si NOK</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Edit_actions">
        <source>Edit actions</source>
        <translation>Modifier les actions</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Number_of_positions">
        <source>Number of positions</source>
        <translation>Nombre de positions&#xa0;</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Positioning">
        <source>Positioning</source>
        <translation>Positionnement</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Sequence_type_">
        <source>Sequence type:</source>
        <translation>Type de séquence :</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Sequential">
        <source>Sequential</source>
        <translation>Séquentiel</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Show_counters_tile">
        <source>Show counters tile</source>
        <translation>Afficher la tuile des compteurs</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Show_details_tile">
        <source>Show details tile</source>
        <translation>Afficher la tuile des détails</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Tightening_parameters_source">
        <source>Tightening parameters source</source>
        <translation>Source des paramètres de vissage</translation>
    </message>
    <message id="ExternalTighteningStepParameters_Tool">
        <source>Tool</source>
        <translation>Outil</translation>
    </message>
    <message id="ExtractorActionPopup__saveIn__parameter_empty">
        <source>&apos;saveIn&apos; parameter empty</source>
        <translation>Le paramètre « saveIn » est vide</translation>
    </message>
    <message id="ExtractorActionPopup__To__must_be_superior_to__From_">
        <source>&apos;To&apos; must be superior to &apos;From&apos;</source>
        <translation>« À » doit être supérieur à « De »</translation>
    </message>
    <message id="ExtractorActionPopup_Add___Edit_extraction">
        <source>Add / Edit extraction</source>
        <translation>Ajouter / modifier une extraction</translation>
    </message>
    <message id="ExtractorActionPopup_From">
        <source>From</source>
        <translation>De</translation>
    </message>
    <message id="ExtractorActionPopup_Invalid__From__value">
        <source>Invalid &apos;From&apos; value</source>
        <translation>Valeur « De » invalide</translation>
    </message>
    <message id="ExtractorActionPopup_Invalid__To__value">
        <source>Invalid &apos;To&apos; value</source>
        <translation>Valeur « À » invalide</translation>
    </message>
    <message id="ExtractorActionPopup_Match_found">
        <source>Match found</source>
        <translation>Correspondance trouvée</translation>
    </message>
    <message id="ExtractorActionPopup_No_match">
        <source>No match</source>
        <translation>Aucune correspondance</translation>
    </message>
    <message id="ExtractorActionPopup_Operator">
        <source>Operator</source>
        <translation>Opérateur</translation>
    </message>
    <message id="ExtractorActionPopup_Output">
        <source>Output</source>
        <translation>Résultat</translation>
    </message>
    <message id="ExtractorActionPopup_String">
        <source>String</source>
        <translation>Chaîne</translation>
    </message>
    <message id="ExtractorActionPopup_Test">
        <source>Test</source>
        <translation>Tester</translation>
    </message>
    <message id="ExtractorActionPopup_Test_condition_">
        <source>Test condition:</source>
        <translation>Tester la condition :</translation>
    </message>
    <message id="ExtractorActionPopup_Testing_string">
        <source>Testing string</source>
        <translation>Chaîne de test</translation>
    </message>
    <message id="ExtractorActionPopup_To">
        <source>To</source>
        <translation>À</translation>
    </message>
    <message id="ExtractorActionsList_List_of_extractions">
        <source>List of extractions</source>
        <translation>Liste des extractions</translation>
    </message>
    <message id="ExtractorActionsList_Operator">
        <source>Operator</source>
        <translation>Opérateur</translation>
    </message>
    <message id="ExtractorActionsList_Variable_name">
        <source>Variable name</source>
        <translation>Nom de la variable</translation>
    </message>
    <message id="ExtractorStepParameters_From_to">
        <source>From position to position</source>
        <translation>D&apos;une position à une autre</translation>
    </message>
    <message id="ExtractorStepParameters_Source_variable">
        <source>Source variable</source>
        <translation>Variable source</translation>
    </message>
    <message id="FeatureCode_Already_existing_user">
        <source>This user already exists (number or badge already used)</source>
        <translation>Cet utilisateur existe déjà (numéro ou badge déjà utilisé)</translation>
    </message>
    <message id="FeatureCode_Cannot_edit_own_account">
        <source>You cannot edit your own account</source>
        <translation>Vous ne pouvez pas modifier votre propre compte</translation>
    </message>
    <message id="FeatureCode_Default_administrator_restored">
        <source>The default administrator has been restored</source>
        <translation>L&apos;administrateur par défaut a été rétabli</translation>
    </message>
    <message id="FeatureCode_Invalid_data">
        <source>Invalid data</source>
        <translation>Données invalides</translation>
    </message>
    <message id="FeatureCode_Reserved_name">
        <source>This name is reserved</source>
        <translation>Ce nom est réservé</translation>
    </message>
    <message id="FeatureCode_Unknown_user">
        <source>Unknown user</source>
        <translation>Utilisateur inconnu</translation>
    </message>
    <message id="FeatureCode_User_access_expired">
        <source>This user&apos;s access has expired</source>
        <translation>L&apos;accès de cet utilisateur a expiré</translation>
    </message>
    <message id="MessageBar_No_message">
        <source>No message</source>
        <translation>Aucun message</translation>
    </message>
    <message id="ProdFailureNotice_All_done">
        <source>Every action of the step is done OK.</source>
        <translation>Toutes les actions de l&apos;étape sont faites OK.</translation>
    </message>
    <message id="ProfilesList_No_workstation_yet">
        <source>No workstation yet: add one with Create new.</source>
        <translation>Aucun poste pour l&apos;instant : ajoutez-en un avec Créer.</translation>
    </message>
    <message id="RootTileBase_Close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="ToolBarRepeater_Drag_onto_a_link">
        <source>Drag the step onto a link of the graph to add it there.</source>
        <translation>Faites glisser l&apos;étape sur un lien du graphe pour l&apos;y ajouter.</translation>
    </message>
    <message id="TransfertList_Nothing_transferred_yet">
        <source>No sequence transferred yet.</source>
        <translation>Aucune séquence transférée pour l&apos;instant.</translation>
    </message>
    <message id="UiListView_The_list_is_empty">
        <source>The list is empty</source>
        <translation>La liste est vide</translation>
    </message>
    <message id="file_browser_panel_items_selected">
        <source>%1 item(s) selected</source>
        <translation>%1 élément(s) choisi(s)</translation>
    </message>
    <message id="FileBrowserPanel_Alias">
        <source>Alias</source>
        <translation>Alias</translation>
    </message>
    <message id="FileBrowserPanel_Cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="FileBrowserPanel_Clear_selection">
        <source>Clear selection</source>
        <translation>Effacer la sélection</translation>
    </message>
    <message id="FileBrowserPanel_Folder_not_answering">
        <source>The folder does not answer: its share may be gone. Choose the alias again to retry.</source>
        <translation>Le dossier ne répond pas : son partage a peut-être disparu. Choisissez à nouveau l&apos;alias pour réessayer.</translation>
    </message>
    <message id="FileBrowserPanel_Looking">
        <source>Looking at the folder…</source>
        <translation>Consultation du dossier…</translation>
    </message>
    <message id="FileBrowserPanel_Content_of_">
        <source>Content of:</source>
        <translation>Contenu de :</translation>
    </message>
    <message id="FileBrowserPanel_Create_folder">
        <source>Create folder</source>
        <translation>Créer le dossier</translation>
    </message>
    <message id="FileBrowserPanel_Create_new_folder">
        <source>Create new folder</source>
        <translation>Créer un dossier</translation>
    </message>
    <message id="FileBrowserPanel_Delete_failed">
        <source>Failed to delete &apos;%1&apos;: %2</source>
        <translation>Impossible de supprimer « %1 » : %2</translation>
    </message>
    <message id="FileBrowserPanel_Enter_folder_name">
        <source>Enter folder name</source>
        <translation>Saisissez le nom du dossier</translation>
    </message>
    <message id="FileBrowserPanel_Filename">
        <source>Filename</source>
        <translation>Nom du fichier</translation>
    </message>
    <message id="FileBrowserPanel_Folder_name">
        <source>Folder name</source>
        <translation>Nom du dossier</translation>
    </message>
    <message id="FileBrowserPanel_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="FileBrowserPanel_Previous_folder">
        <source>Previous folder</source>
        <translation>Dossier précédent</translation>
    </message>
    <message id="FileBrowserPanel_Select_external_file">
        <source>Select file external file</source>
        <translation>Choisir un fichier externe</translation>
    </message>
    <message id="FileBrowserPanel_Select_file">
        <source>Select file</source>
        <translation>Choisir un fichier</translation>
    </message>
    <message id="FileBrowserPanel_Select_files">
        <source>Select files</source>
        <translation>Choisir des fichiers</translation>
    </message>
    <message id="FileBrowserPanel_Select_folder">
        <source>Select folder</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message id="FileSystem_Failed_to_extract_@1_from_archive_@2">
        <source>Cannot extract @1 from the archive @2</source>
        <translation>Impossible d&apos;extraire @1 de l&apos;archive @2</translation>
    </message>
    <message id="FileSystem_File_@1_not_found_in_directory_@2">
        <source>The file @1 is not in the folder @2</source>
        <translation>Le fichier @1 n&apos;est pas dans le dossier @2</translation>
    </message>
    <message id="Folder_Connected">
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message id="Folder_Connecting_to_server__1">
        <source>Connecting to server %1...</source>
        <translation>Connexion au serveur %1...</translation>
    </message>
    <message id="Folder_Internal_drive">
        <source>Internal drive</source>
        <translation>Disque interne</translation>
    </message>
    <message id="Folder_Media">
        <source>Media</source>
        <translation>Médias</translation>
    </message>
    <message id="Folder_Mounted_but_path_not_found__1">
        <source>The share is mounted but the folder %1 is not there</source>
        <translation>Le partage est monté mais le dossier %1 n&apos;y est pas</translation>
    </message>
    <message id="Folder_Mounting__1__attempt__2___3">
        <source>Mounting %1 (attempt %2/%3)...</source>
        <translation>Montage de %1 (tentative %2/%3)...</translation>
    </message>
    <message id="Folder_Network_drive">
        <source>Network drive</source>
        <translation>Lecteur réseau</translation>
    </message>
    <message id="Folder_PDF_Results">
        <source>PDF results</source>
        <translation>Résultats PDF</translation>
    </message>
    <message id="Folder_Raw_Results">
        <source>Raw results</source>
        <translation>Résultats bruts</translation>
    </message>
    <message id="Folder_Removable_drive">
        <source>Removable drive</source>
        <translation>Support amovible</translation>
    </message>
    <message id="Folder_Scripts">
        <source>Scripts</source>
        <translation>Scripts</translation>
    </message>
    <message id="Folder_Sequences">
        <source>Sequences</source>
        <translation>Séquences</translation>
    </message>
    <message id="Folder_Server__1_not_responding__retry_in__2s">
        <source>Server %1 is not answering, next try in %2 s</source>
        <translation>Le serveur %1 ne répond pas, prochain essai dans %2 s</translation>
    </message>
    <message id="Folder_Server__1_responded__mounting">
        <source>Server %1 answered, mounting...</source>
        <translation>Le serveur %1 a répondu, montage...</translation>
    </message>
    <message id="Folder_Templates">
        <source>Templates</source>
        <translation>Modèles</translation>
    </message>
    <message id="Folder_Tool_Backups">
        <source>Tool backups</source>
        <translation>Sauvegardes des outils</translation>
    </message>
    <message id="Folder_Unable_to_mount__1___2__Please_check_network_configuration">
        <source>Cannot mount %1 (%2). Please check the network settings</source>
        <translation>Impossible de monter %1 (%2). Vérifiez les paramètres réseau</translation>
    </message>
    <message id="Force_quit_emergency">
        <source>Emergency exit (force reset state machine)</source>
        <translation>Sortie d&apos;urgence (réinitialise l&apos;automate d&apos;état)</translation>
    </message>
    <message id="GenericActionsList_action_name">
        <source>Action name</source>
        <translation>Nom de l&apos;action</translation>
    </message>
    <message id="GenericActionsList_Actions">
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message id="GenericActionsList_Add_multiple_actions">
        <source>Add multiple actions</source>
        <translation>Ajouter plusieurs actions</translation>
    </message>
    <message id="GenericActionsList_Duplicate_action">
        <source>Duplicate action</source>
        <translation>Dupliquer l&apos;action</translation>
    </message>
    <message id="GenericActionsList_Duplication_number">
        <source>Duplication number</source>
        <translation>Nombre de copies</translation>
    </message>
    <message id="GenericStepParameters_Step_ID">
        <source>Step ID</source>
        <translation>ID de l&apos;étape</translation>
    </message>
    <message id="GenericStepParameters_Step_Name">
        <source>Step Name</source>
        <translation>Nom de l&apos;étape</translation>
    </message>
    <message id="GetPresetInfo_Angle">
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
    <message id="GetPresetInfo_Angle_max">
        <source>Max. angle</source>
        <translation>Angle max.</translation>
    </message>
    <message id="GetPresetInfo_Angle_min">
        <source>Min. angle</source>
        <translation>Angle min.</translation>
    </message>
    <message id="GetPresetInfo_configuration">
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message id="GetPresetInfo_Control_Mode">
        <source>Control mode</source>
        <extracomment>Label of a preset&apos;s control mode</extracomment>
        <translation>Mode de contrôle</translation>
    </message>
    <message id="GetPresetInfo_Target_Angle">
        <source>Target angle</source>
        <extracomment>Label of a preset&apos;s target angle</extracomment>
        <translation>Angle cible</translation>
    </message>
    <message id="GetPresetInfo_Target_torque">
        <source>Target torque</source>
        <extracomment>Label of a preset&apos;s target torque</extracomment>
        <translation>Couple cible</translation>
    </message>
    <message id="GetPresetInfo_Torque">
        <source>Torque</source>
        <translation>Couple</translation>
    </message>
    <message id="GetPresetInfo_Torque_max">
        <source>Max. torque</source>
        <translation>Couple max.</translation>
    </message>
    <message id="GetPresetInfo_Torque_min">
        <source>Min. torque</source>
        <translation>Couple min.</translation>
    </message>
    <message id="HardwareMismatchPopup_detected">
        <source>Detected: %1</source>
        <translation>Détecté : %1</translation>
    </message>
    <message id="HardwareMismatchPopup_expected">
        <source>Expected: %1</source>
        <translation>Attendu : %1</translation>
    </message>
    <message id="HardwareMismatchPopup_ignore">
        <source>Ignore</source>
        <translation>Ignorer</translation>
    </message>
    <message id="HardwareMismatchPopup_open_config">
        <source>Open configuration</source>
        <translation>Ouvrir la configuration</translation>
    </message>
    <message id="HardwareMismatchPopup_source">
        <source>Source: %1</source>
        <translation>Source : %1</translation>
    </message>
    <message id="HardwareMismatchPopup_title">
        <source>The connected hardware does not match the configuration.</source>
        <translation>Le matériel connecté ne correspond pas à la configuration.</translation>
    </message>
    <message id="InputPollingActionCreationPopup_Input_Name">
        <source>Input Name</source>
        <translation>Nom de l&apos;entrée</translation>
    </message>
    <message id="InputPollingActionCreationPopup_Invalid_channel">
        <source>Invalid channel</source>
        <translation>Voie invalide</translation>
    </message>
    <message id="InputPollingActionCreationPopup_OFF">
        <source>OFF</source>
        <translation>Inactif</translation>
    </message>
    <message id="InputPollingActionCreationPopup_ON">
        <source>ON</source>
        <translation>Actif</translation>
    </message>
    <message id="InputPollingActionCreationPopup_Working_state_">
        <source>Working state:</source>
        <translation>État de travail :</translation>
    </message>
    <message id="InputPollingStepParameters_AND">
        <source>AND</source>
        <translation>ET</translation>
    </message>
    <message id="InputPollingStepParameters_Combination_logic">
        <source>Combination logic</source>
        <translation>Logique de combinaison</translation>
    </message>
    <message id="InputPollingStepParameters_IO_Tool">
        <source>IO Tool</source>
        <translation>Outil d&apos;E/S</translation>
    </message>
    <message id="InputPollingStepParameters_nok_on_activation">
        <source>Nok on activation</source>
        <translation>NOK à l&apos;activation</translation>
    </message>
    <message id="InputPollingStepParameters_OR">
        <source>OR</source>
        <translation>OU</translation>
    </message>
    <message id="InputPollingStepParameters_Step_origin">
        <source>Step origin</source>
        <translation>Étape d&apos;origine</translation>
    </message>
    <message id="InputPollingStepParameters_XOR">
        <source>XOR</source>
        <translation>OU exclusif</translation>
    </message>
    <message id="InputStepParameters_AND">
        <source>AND</source>
        <translation>ET</translation>
    </message>
    <message id="InputStepParameters_IO_Tool">
        <source>IO Tool</source>
        <translation>Outil d&apos;E/S</translation>
    </message>
    <message id="InputStepParameters_OR">
        <source>OR</source>
        <translation>OU</translation>
    </message>
    <message id="InputStepParameters_XOR">
        <source>XOR</source>
        <translation>OU exclusif</translation>
    </message>
    <message id="JsonFile_cannot_convert___1__to_JSON_document">
        <source>Cannot turn a value of type %1 into a JSON document</source>
        <translation>Impossible de convertir une valeur de type %1 en document JSON</translation>
    </message>
    <message id="JsonFile_cannot_open_file___1__for_reading___2">
        <source>Cannot open the file %1 for reading: %2</source>
        <translation>Impossible d&apos;ouvrir le fichier %1 en lecture : %2</translation>
    </message>
    <message id="JsonFile_cannot_open_file___1__for_writing___2">
        <source>Cannot open the file %1 for writing: %2</source>
        <translation>Impossible d&apos;ouvrir le fichier %1 en écriture : %2</translation>
    </message>
    <message id="JsonFile_cannot_write_file___1___2">
        <source>Cannot write the file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1 : %2</translation>
    </message>
    <message id="JsonFile_empty_data">
        <source>There is no data to write</source>
        <translation>Il n&apos;y a aucune donnée à écrire</translation>
    </message>
    <message id="JsonFile_empty_name">
        <source>No file name given</source>
        <translation>Aucun nom de fichier indiqué</translation>
    </message>
    <message id="JsonFile_invalid_JSON_file___1__at_offset__2">
        <source>The file %1 is not valid JSON (error at offset %2)</source>
        <translation>Le fichier %1 n&apos;est pas un JSON valide (erreur à la position %2)</translation>
    </message>
    <message id="LabelLayer_Aligment">
        <source>Aligment</source>
        <translation>Alignement</translation>
    </message>
    <message id="LabelLayer_Barcode">
        <source>Barcode</source>
        <translation>Code-barres</translation>
    </message>
    <message id="LabelLayer_Center">
        <source>Center</source>
        <translation>Centré</translation>
    </message>
    <message id="LabelLayer_Configure_apearance">
        <source>Configure appearance</source>
        <translation>Configurer l&apos;apparence</translation>
    </message>
    <message id="LabelLayer_Date">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="LabelLayer_Date_Time">
        <source>Date/Time</source>
        <translation>Date/heure</translation>
    </message>
    <message id="LabelLayer_Font">
        <source>Font</source>
        <translation>Police</translation>
    </message>
    <message id="LabelLayer_Format">
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message id="LabelLayer_Height">
        <source>Height</source>
        <translation>Hauteur</translation>
    </message>
    <message id="LabelLayer_Image">
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message id="LabelLayer_Italic">
        <source>Italic</source>
        <translation>Italique</translation>
    </message>
    <message id="LabelLayer_Layer_type">
        <source>Layer type</source>
        <translation>Type de calque</translation>
    </message>
    <message id="LabelLayer_Left">
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message id="LabelLayer_Pixel_size">
        <source>Pixel size</source>
        <translation>Taille en pixels</translation>
    </message>
    <message id="LabelLayer_QRCode">
        <source>QRCode</source>
        <translation>Code QR</translation>
    </message>
    <message id="LabelLayer_Right">
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message id="LabelLayer_Strike_out">
        <source>Strike-out</source>
        <translation>Barré</translation>
    </message>
    <message id="LabelLayer_Text">
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message id="LabelLayer_Time">
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message id="LabelLayer_Time_Date">
        <source>Time Date</source>
        <translation>Heure date</translation>
    </message>
    <message id="LabelLayer_Value">
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message id="LabelLayer_Width">
        <source>Width</source>
        <translation>Largeur</translation>
    </message>
    <message id="LabelLayer_X">
        <source>X</source>
        <translation>X</translation>
    </message>
    <message id="LabelLayer_Y">
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message id="LabelPreview_Preview">
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message id="LabelPrinterStepParameters_Height__px_">
        <source>Height (px)</source>
        <translation>Hauteur (px)</translation>
    </message>
    <message id="LabelPrinterStepParameters_Layers">
        <source>Layers</source>
        <translation>Calques</translation>
    </message>
    <message id="LabelPrinterStepParameters_no_print_queue">
        <source>no print queue</source>
        <translation>pas de file d&apos;impression</translation>
    </message>
    <message id="LabelPrinterStepParameters_Print_preview">
        <source>Print preview</source>
        <translation>Aperçu avant impression</translation>
    </message>
    <message id="LabelPrinterStepParameters_Printer">
        <source>Printer</source>
        <translation>Imprimante</translation>
    </message>
    <message id="LabelPrinterStepParameters_Resolution__dpi_">
        <source>Resolution (dpi)</source>
        <translation>Résolution (dpi)</translation>
    </message>
    <message id="LabelPrinterStepParameters_Width__px_">
        <source>Width (px)</source>
        <translation>Largeur (px)</translation>
    </message>
    <message id="LabelPrintPanel_Print_again">
        <source>Print again</source>
        <translation>Imprimer à nouveau</translation>
    </message>
    <message id="LabelPrintPanel_Wait">
        <source>Wait</source>
        <translation>Attendre</translation>
    </message>
    <message id="LabelPrintStep_label_not_printed">
        <source>The label was not printed</source>
        <translation>L&apos;étiquette n&apos;a pas été imprimée</translation>
    </message>
    <message id="LabelPrintStep_label_skipped">
        <source>The label print was skipped</source>
        <translation>L&apos;impression de l&apos;étiquette a été sautée</translation>
    </message>
    <message id="LabelPrintStep_label_waiting_at_printer">
        <source>The label is waiting at printer @1</source>
        <translation>L&apos;étiquette est en attente sur l&apos;imprimante @1</translation>
    </message>
    <message id="LegacyTextSizeMigrationPopup_Info_message">
        <source>The instructions text-size system has changed: the %1 step(s) of this sequence still using the old format are automatically converted to the new one. The sequence will need to be saved, and its version will change. Please check the presentation of every step.</source>
        <translation>Le système de taille du texte des instructions a changé : les %1 étape(s) de cette séquence qui utilisent encore l&apos;ancien format sont converties automatiquement au nouveau. La séquence devra être enregistrée et sa version changera. Vérifiez la présentation de chaque étape.</translation>
    </message>
    <message id="LegacyTextSizeMigrationPopup_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="maintenance_panel_Alert_before_expiration">
        <source>Alert before expiration</source>
        <translation>Alerte avant expiration</translation>
    </message>
    <message id="maintenance_panel_Apply">
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message id="maintenance_panel_Connected">
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message id="maintenance_panel_Controller_commands">
        <source>Controller commands</source>
        <translation>Commandes du contrôleur</translation>
    </message>
    <message id="maintenance_panel_Controller_Status">
        <source>Controller Status</source>
        <translation>État du contrôleur</translation>
    </message>
    <message id="maintenance_panel_days">
        <source>days</source>
        <translation>jours</translation>
    </message>
    <message id="maintenance_panel_Disconnected">
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message id="maintenance_panel_Fastening">
        <source>Fastening</source>
        <translation>Serrage</translation>
    </message>
    <message id="maintenance_panel_Inputs">
        <source>Inputs</source>
        <translation>Entrées</translation>
    </message>
    <message id="maintenance_panel_Lock">
        <source>Lock</source>
        <translation>Verrouiller</translation>
    </message>
    <message id="maintenance_panel_Loosening">
        <source>Loosening</source>
        <translation>Desserrage</translation>
    </message>
    <message id="maintenance_panel_MAC_address_">
        <source>MAC address:</source>
        <translation>Adresse MAC :</translation>
    </message>
    <message id="maintenance_panel_Model_name_">
        <source>Model name:</source>
        <translation>Nom du modèle :</translation>
    </message>
    <message id="maintenance_panel_Offset">
        <source>Offset</source>
        <translation>Décalage</translation>
    </message>
    <message id="maintenance_panel_olvan_active_socket">
        <source>Active socket</source>
        <translation>Douille active</translation>
    </message>
    <message id="maintenance_panel_olvan_coding_mode_">
        <source>Coding mode:</source>
        <translation>Mode de codage :</translation>
    </message>
    <message id="maintenance_panel_olvan_led_tt_not_wired">
        <source>%1 (not wired)</source>
        <translation>%1 (non câblée)</translation>
    </message>
    <message id="maintenance_panel_olvan_led_tt_off">
        <source>%1: OFF</source>
        <translation>%1 : éteinte</translation>
    </message>
    <message id="maintenance_panel_olvan_led_tt_on">
        <source>%1: ON</source>
        <translation>%1 : allumée</translation>
    </message>
    <message id="maintenance_panel_olvan_master_slave_mode_">
        <source>Master/Slave mode:</source>
        <translation>Mode maître/esclave :</translation>
    </message>
    <message id="maintenance_panel_olvan_requested_socket">
        <source>Requested socket</source>
        <translation>Douille demandée</translation>
    </message>
    <message id="maintenance_panel_olvan_reset_outputs">
        <source>Reset outputs</source>
        <translation>Réinitialiser les sorties</translation>
    </message>
    <message id="maintenance_panel_olvan_set_program">
        <source>Set program (0-15)</source>
        <translation>Choisir le programme (0-15)</translation>
    </message>
    <message id="maintenance_panel_olvan_status_tool_alarm">
        <source>Tool alarm (Olvan -&gt; Halvo)</source>
        <translation>Alarme de l&apos;outil (Olvan -&gt; Halvo)</translation>
    </message>
    <message id="maintenance_panel_olvan_status_tool_available">
        <source>Tool available (Olvan -&gt; Halvo)</source>
        <translation>Outil disponible (Olvan -&gt; Halvo)</translation>
    </message>
    <message id="maintenance_panel_olvan_tool_ready">
        <source>Tool ready</source>
        <translation>Outil prêt</translation>
    </message>
    <message id="maintenance_panel_Outputs">
        <source>Outputs</source>
        <translation>Sorties</translation>
    </message>
    <message id="maintenance_panel_Reset">
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message id="maintenance_panel_Serial_number">
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message id="maintenance_panel_Set">
        <source>Set</source>
        <translation>Appliquer</translation>
    </message>
    <message id="maintenance_panel_Set_direction">
        <source>Set direction</source>
        <translation>Régler le sens</translation>
    </message>
    <message id="maintenance_panel_Set_lock">
        <source>Set lock</source>
        <translation>Régler le verrouillage</translation>
    </message>
    <message id="maintenance_panel_Set_program">
        <source>Set program</source>
        <translation>Choisir le programme</translation>
    </message>
    <message id="maintenance_panel_Unlock">
        <source>Unlock</source>
        <translation>Déverrouiller</translation>
    </message>
    <message id="maintenance_panel_Validity_date">
        <source>Validity date</source>
        <translation>Date de validité</translation>
    </message>
    <message id="MaintenanceDeviceTest_Choose_printer">
        <source>Choose printer</source>
        <translation>Choisir l&apos;imprimante</translation>
    </message>
    <message id="MaintenanceDeviceTest_Maintenance__Device_Test">
        <source>Maintenance: Device Test</source>
        <translation>Maintenance : test des équipements</translation>
    </message>
    <message id="MaintenanceDeviceTest_Print_test_page">
        <source>Print test page</source>
        <translation>Imprimer une page de test</translation>
    </message>
    <message id="MaintenanceDeviceTest_RFID_NFC_Reader">
        <source>RFID/NFC Reader</source>
        <translation>Lecteur RFID/NFC</translation>
    </message>
    <message id="MaintenanceDeviceTest_Test_barcode_here">
        <source>Test barcode here</source>
        <translation>Testez un code-barres ici</translation>
    </message>
    <message id="MaintenancePage_Device_test">
        <source>Device test</source>
        <translation>Test des équipements</translation>
    </message>
    <message id="MaintenancePage_Home">
        <source>Home</source>
        <translation>Accueil</translation>
    </message>
    <message id="MaintenancePage_Storage">
        <source>Storage</source>
        <translation>Stockage</translation>
    </message>
    <message id="MaintenancePage_System_update">
        <source>System update</source>
        <translation>Mise à jour du système</translation>
    </message>
    <message id="MaintenancePage_Workplace">
        <source>Workplace</source>
        <translation>Espace de travail</translation>
    </message>
    <message id="MaintenanceStorage_Legend">
        <source>Legend</source>
        <translation>Légende</translation>
    </message>
    <message id="MaintenanceStorage_Maintenance__Storage">
        <source>Maintenance: Storage</source>
        <translation>Maintenance : stockage</translation>
    </message>
    <message id="MaintenanceStorageDeleteConfirmationPopup_Cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="MaintenanceStorageDeleteConfirmationPopup_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="MaintenanceStorageOperation_All">
        <source>All</source>
        <translation>Tout</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_Cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_Confirm">
        <source>Confirm</source>
        <translation>Confirmer</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_Finished">
        <source>Finished</source>
        <translation>Terminé</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_No_backup_found">
        <source>No configuration backup found on the USB storage.</source>
        <translation>Aucune sauvegarde de configuration trouvée sur le stockage USB.</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_Restore_config_warning">
        <source>The whole configuration will be replaced: the workstation will return to the exact state it had when the backup was made, then restart.</source>
        <translation>Toute la configuration va être remplacée : le poste reviendra exactement à l&apos;état qu&apos;il avait lors de la sauvegarde, puis redémarrera.</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_Restore_warning">
        <source>The selected folders will be restored from the USB storage: matching files present on this workstation will be replaced.</source>
        <translation>Les dossiers choisis vont être restaurés depuis le stockage USB : les fichiers correspondants présents sur ce poste seront remplacés.</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_Running___">
        <source>Running...</source>
        <translation>En cours...</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_Select_backup">
        <source>Select the backup to restore:</source>
        <translation>Choisissez la sauvegarde à restaurer :</translation>
    </message>
    <message id="MaintenanceStorageProgressionPopup_This_workstation">
        <source>(this workstation)</source>
        <translation>(ce poste)</translation>
    </message>
    <message id="MaintenanceSystemUpdate_Error__invalid_update_file">
        <source>Error: invalid update file</source>
        <translation>Erreur : fichier de mise à jour invalide</translation>
    </message>
    <message id="MaintenanceSystemUpdate_HALVO_Corvel_informations">
        <source>HALVO Corvel informations</source>
        <translation>Informations HALVO Corvel</translation>
    </message>
    <message id="MaintenanceSystemUpdate_Maintenance__System_update">
        <source>Maintenance: System update</source>
        <translation>Maintenance : mise à jour du système</translation>
    </message>
    <message id="MaintenanceSystemUpdate_operating_system_version_">
        <source>Operating system version:</source>
        <translation>Version du système d&apos;exploitation :</translation>
    </message>
    <message id="MaintenanceSystemUpdate_Product_database_version_">
        <source>Product database version:</source>
        <translation>Version de la base des produits :</translation>
    </message>
    <message id="MaintenanceSystemUpdate_serial_number">
        <source>Serial number</source>
        <translation>Numéro de série&#xa0;</translation>
    </message>
    <message id="MaintenanceSystemUpdate_Software_version_">
        <source>Software version:</source>
        <translation>Version du logiciel :</translation>
    </message>
    <message id="MaintenanceSystemUpdate_System_update_file">
        <source>System update file</source>
        <translation>Fichier de mise à jour du système</translation>
    </message>
    <message id="MaintenanceSystemUpdate_The_application_will_now_restart_to_install_the_update_">
        <source>The application will now restart to install the update.</source>
        <translation>Le programme va redémarrer pour installer la mise à jour.</translation>
    </message>
    <message id="MaintenanceSystemUpdate_Third_party_libraries">
        <source>Third party libraries</source>
        <translation>Bibliothèques tierces</translation>
    </message>
    <message id="MaintenanceSystemUpdate_Update_HALVO_Corvel">
        <source>Update HALVO Corvel</source>
        <translation>Mettre à jour le HALVO Corvel</translation>
    </message>
    <message id="MaintenanceSystemUpdate_Update_logs">
        <source>Update logs</source>
        <translation>Journaux de mise à jour</translation>
    </message>
    <message id="MainToolBar_Author_">
        <source>Author:</source>
        <translation>Auteur :</translation>
    </message>
    <message id="MainToolBar_Return_to_graph_view">
        <source>Return to graph view</source>
        <translation>Revenir au graphe</translation>
    </message>
    <message id="MainToolBar_Save_job">
        <source>Save job</source>
        <translation>Enregistrer la séquence</translation>
    </message>
    <message id="MainToolBar_Version_">
        <source>Version:</source>
        <translation>Version :</translation>
    </message>
    <message id="MainToolBar_Version_updated_since_sequence_opnened">
        <source>Version updated since sequence opened</source>
        <translation>Version mise à jour depuis l&apos;ouverture de la séquence</translation>
    </message>
    <message id="MediaConfiguration_DarkMode">
        <source>DarkMode</source>
        <translation>Mode sombre</translation>
    </message>
    <message id="MediaConfiguration_Instructions">
        <source>Instructions</source>
        <translation>Consignes</translation>
    </message>
    <message id="MediaConfiguration_Media_type">
        <source>Media type</source>
        <translation>Type de média</translation>
    </message>
    <message id="MediaConfiguration_Repeat">
        <source>Repeat</source>
        <translation>Répéter</translation>
    </message>
    <message id="MediaConfiguration_Segment">
        <source>Segment</source>
        <translation>Segment</translation>
    </message>
    <message id="MediaConfiguration_Text_Size">
        <source>Text Size</source>
        <translation>Taille du texte</translation>
    </message>
    <message id="MediaConfiguration_Text_Size_unit">
        <source>px</source>
        <translation>px</translation>
    </message>
    <message id="MediaEditorPanel_Edit_step_media">
        <source>Edit step media</source>
        <translation>Modifier les médias de l&apos;étape</translation>
    </message>
    <message id="MediaEditorPanel_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="MediaPanel_External_media">
        <source>External media</source>
        <translation>Média externe</translation>
    </message>
    <message id="MediaPanel_External_media_unavailable">
        <source>External media unavailable</source>
        <translation>Média externe indisponible</translation>
    </message>
    <message id="MessageStepParameters_Button_unlock_delay__s_">
        <source>Button unlock delay (s)</source>
        <translation>Délai de déverrouillage du bouton (s)</translation>
    </message>
    <message id="MessageStepParameters_Timeout__s_">
        <source>Timeout (s)</source>
        <translation>Délai maximal (s)</translation>
    </message>
    <message id="NokCommentPannel_Continue">
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message id="NokCommentPannel_Enter_a_comment">
        <source>Enter a comment</source>
        <translation>Saisissez un commentaire</translation>
    </message>
    <message id="NotificationBar_Network">
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message id="NotificationBar_Network_connection_lost">
        <source>Network connection lost</source>
        <translation>Connexion réseau perdue</translation>
    </message>
    <message id="NotificationBar_Network_storages_">
        <source>Network storages:</source>
        <translation>Stockages réseau :</translation>
    </message>
    <message id="NotificationBar_Removable_storages_">
        <source>Removable storages:</source>
        <translation>Supports amovibles :</translation>
    </message>
    <message id="NotificationBar_Services">
        <source>Services</source>
        <translation>Services</translation>
    </message>
    <message id="NotificationBar_Storage">
        <source>Storage</source>
        <translation>Stockage</translation>
    </message>
    <message id="NotificationBar_Storage_limit_reached">
        <source>Storage limit reached</source>
        <translation>Limite de stockage atteinte</translation>
    </message>
    <message id="NotificationBar_Sync">
        <source>Sync</source>
        <translation>Synchro</translation>
    </message>
    <message id="NotificationBar_Sync___1_done___2_pending___3_error_s_">
        <source>Synchronisation: %1 done, %2 pending, %3 error(s)</source>
        <translation>Synchronisation : %1 faits, %2 en attente, %3 erreur(s)</translation>
    </message>
    <message id="NotificationBar_Synchronization___1__2_files">
        <source>Synchronisation: %1/%2 files</source>
        <translation>Synchronisation : %1/%2 fichiers</translation>
    </message>
    <message id="NotificationBar_Synchronization___1_error_s____2_pending___3_done___4_files">
        <source>Synchronisation: %1 error(s), %2 pending, %3 done / %4 files</source>
        <translation>Synchronisation : %1 erreur(s), %2 en attente, %3 faits / %4 fichiers</translation>
    </message>
    <message id="NotificationBar_Synchronization_up_to_date___1_files_">
        <source>Synchronisation up to date (%1 files)</source>
        <translation>Synchronisation à jour (%1 fichiers)</translation>
    </message>
    <message id="OutputStepParameters_Delay__ms_">
        <source>Delay (ms)</source>
        <translation>Délai (ms)</translation>
    </message>
    <message id="OutputStepParameters_Tool">
        <source>Tool</source>
        <translation>Outil</translation>
    </message>
    <message id="PdfFileImportPanel_Alias">
        <source>Alias</source>
        <translation>Alias</translation>
    </message>
    <message id="PdfFileImportPanel_Cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="PdfFileImportPanel_Content_of___">
        <source>Content of : </source>
        <translation>Contenu de : </translation>
    </message>
    <message id="PdfFileImportPanel_Filename">
        <source>Filename</source>
        <translation>Nom du fichier</translation>
    </message>
    <message id="PdfFileImportPanel_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="PdfFileImportPanel_Previous_folder">
        <source>Previous folder</source>
        <translation>Dossier précédent</translation>
    </message>
    <message id="PdfFileImportPanel_Select_pdf_file">
        <source>Select PDF file</source>
        <translation>Choisir un fichier PDF</translation>
    </message>
    <message id="PdfRender_Opening">
        <source>Opening the document…</source>
        <translation>Ouverture du document…</translation>
    </message>
    <message id="PdfRender_Go_to_first_page">
        <source>First page</source>
        <translation>Première page</translation>
    </message>
    <message id="PdfRender_Go_to_last_page">
        <source>Last page</source>
        <translation>Dernière page</translation>
    </message>
    <message id="PdfRender_Go_to_next_page">
        <source>Next page</source>
        <translation>Page suivante</translation>
    </message>
    <message id="PdfRender_Go_to_previous_page">
        <source>Previous page</source>
        <translation>Page précédente</translation>
    </message>
    <message id="PhotoInputStepParameters_Camera_settings">
        <source>Camera settings</source>
        <translation>Réglages de la caméra</translation>
    </message>
    <message id="PhotoInputStepParameters_Camera_view">
        <source>Camera view</source>
        <translation>Vue de la caméra</translation>
    </message>
    <message id="PhotoInputStepParameters_Reset_button">
        <source>Reset button</source>
        <translation>Bouton de réinitialisation</translation>
    </message>
    <message id="PhotoInputStepParameters_Trigger_button">
        <source>Trigger button</source>
        <translation>Bouton de déclenchement</translation>
    </message>
    <message id="PhotoInputStepParameters_Trigger_input__optional_">
        <source>Trigger input (optional)</source>
        <translation>Entrée de déclenchement (facultative)</translation>
    </message>
    <message id="PickingStepParameters_Item_reference">
        <source>Item reference</source>
        <translation>Référence de l&apos;article</translation>
    </message>
    <message id="PickingStepParameters_Min__activation_time__ms_">
        <source>Min. activation time (ms)</source>
        <translation>Durée d&apos;activation min. (ms)</translation>
    </message>
    <message id="PickingStepParameters_Pick_to_light_position">
        <source>Pick to light position</source>
        <translation>Position pick-to-light</translation>
    </message>
    <message id="PickingStepParameters_Pick_to_light_tool">
        <source>Pick to light tool</source>
        <translation>Outil pick-to-light</translation>
    </message>
    <message id="PickingStepParameters_Quantity">
        <source>Quantity</source>
        <translation>Quantité</translation>
    </message>
    <message id="PopupEditConnection_Channels_connection">
        <source>Channels connection</source>
        <translation>Connexion des voies</translation>
    </message>
    <message id="PopupFolderSelect_Alias_name">
        <source>Alias name</source>
        <translation>Nom de l&apos;alias</translation>
    </message>
    <message id="PopupFolderSelect_Alias_name_cannot_be_empty">
        <source>Alias name cannot be empty</source>
        <translation>Le nom de l&apos;alias ne peut pas être vide</translation>
    </message>
    <message id="PopupFolderSelect_Content_of_">
        <source>Content of:</source>
        <translation>Contenu de :</translation>
    </message>
    <message id="PopupFolderSelect_Domain">
        <source>Domain</source>
        <translation>Domaine</translation>
    </message>
    <message id="PopupFolderSelect_Duplicate_alias">
        <source>Duplicate alias</source>
        <translation>Alias déjà utilisé</translation>
    </message>
    <message id="PopupFolderSelect_Enable_alias">
        <source>Enable alias</source>
        <translation>Activer l&apos;alias</translation>
    </message>
    <message id="PopupFolderSelect_Folder_role">
        <source>Folder role</source>
        <translation>Rôle du dossier</translation>
    </message>
    <message id="PopupFolderSelect_Folder_type">
        <source>Folder type</source>
        <translation>Type de dossier</translation>
    </message>
    <message id="PopupFolderSelect_Login">
        <source>Login</source>
        <translation>Identifiant</translation>
    </message>
    <message id="PopupFolderSelect_Password">
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message id="PopupFolderSelect_Previous_folder">
        <source>Previous folder</source>
        <translation>Dossier précédent</translation>
    </message>
    <message id="PopupFolderSelect_Server_address">
        <source>Server address</source>
        <translation>Adresse du serveur</translation>
    </message>
    <message id="PopupFolderSelect_Shared_folder">
        <source>Shared folder</source>
        <translation>Dossier partagé</translation>
    </message>
    <message id="PopupFolderSelect_Test_connection">
        <source>Test connection</source>
        <translation>Tester la connexion</translation>
    </message>
    <message id="PopupFolderSelect_Testing_connection">
        <source>Testing connection...</source>
        <translation>Test de la connexion...</translation>
    </message>
    <message id="PopupFolderSelect_User_alias_can_t_have_this_type">
        <source>User alias can&apos;t have this type</source>
        <translation>Un alias utilisateur ne peut pas avoir ce type</translation>
    </message>
    <message id="PopupFolderSelect_Windows_sharing_parameters">
        <source>Windows sharing parameters</source>
        <translation>Paramètres du partage Windows</translation>
    </message>
    <message id="PopupGroupEdit_Group_name">
        <source>Group name</source>
        <translation>Nom du groupe</translation>
    </message>
    <message id="PopupGroupEdit_New_group">
        <source>New group</source>
        <translation>Nouveau groupe</translation>
    </message>
    <message id="PopupGroupEdit_Rename_group">
        <source>Rename group</source>
        <translation>Renommer le groupe</translation>
    </message>
    <message id="PopupGroupReassign_Affected_users">
        <source>Affected users:</source>
        <translation>Utilisateurs concernés :</translation>
    </message>
    <message id="PopupGroupReassign_Delete_and_reassign">
        <source>Delete and reassign</source>
        <translation>Supprimer et réaffecter</translation>
    </message>
    <message id="PopupGroupReassign_Delete_group">
        <source>Delete group</source>
        <translation>Supprimer le groupe</translation>
    </message>
    <message id="PopupGroupReassign_Group_to_delete">
        <source>Group to delete:</source>
        <translation>Groupe à supprimer :</translation>
    </message>
    <message id="PopupGroupReassign_Reassign_to">
        <source>Reassign users to:</source>
        <translation>Réaffecter les utilisateurs à :</translation>
    </message>
    <message id="PopupUserSelect_Add_user">
        <source>Add user</source>
        <translation>Ajouter un utilisateur</translation>
    </message>
    <message id="PopupUserSelect_Edit_user">
        <source>Edit user</source>
        <translation>Modifier l&apos;utilisateur</translation>
    </message>
    <message id="PopupUserSelect_Group">
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message id="PrinterDialog_Continuous">
        <source>Continuous</source>
        <translation>Continu</translation>
    </message>
    <message id="PrinterDialog_DPI">
        <source>DPI</source>
        <translation>DPI</translation>
    </message>
    <message id="PrinterDialog_Height__mm_">
        <source>Height (mm)</source>
        <translation>Hauteur (mm)</translation>
    </message>
    <message id="PrinterDialog_Mark">
        <source>Mark</source>
        <translation>Repère</translation>
    </message>
    <message id="PrinterDialog_Media_Tracking">
        <source>Media Tracking</source>
        <translation>Détection du support</translation>
    </message>
    <message id="PrinterDialog_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="PrinterDialog_Print_test">
        <source>Print test</source>
        <translation>Imprimer un test</translation>
    </message>
    <message id="PrinterDialog_Printer_Port">
        <source>Printer Port</source>
        <translation>Port de l&apos;imprimante</translation>
    </message>
    <message id="PrinterDialog_Server_address">
        <source>Server address</source>
        <translation>Adresse du serveur</translation>
    </message>
    <message id="PrinterDialog_Usb_printer_settings">
        <source>USB printer settings</source>
        <translation>Paramètres de l&apos;imprimante USB</translation>
    </message>
    <message id="PrinterDialog_Web">
        <source>Web</source>
        <translation>Intervalle</translation>
    </message>
    <message id="PrinterDialog_Width__mm_">
        <source>Width (mm)</source>
        <translation>Largeur (mm)</translation>
    </message>
    <message id="PrintSystem_does_not_answer">
        <source>The print system does not answer</source>
        <translation>Le système d&apos;impression ne répond pas</translation>
    </message>
    <message id="PrintSystem_job_canceled">
        <source>The job was canceled at printer @1</source>
        <translation>Le travail a été annulé sur l&apos;imprimante @1</translation>
    </message>
    <message id="PrintSystem_job_lost">
        <source>The print system lost the job of printer @1</source>
        <translation>Le système d&apos;impression a perdu le travail de l&apos;imprimante @1</translation>
    </message>
    <message id="PrintSystem_no_default_printer">
        <source>The print system has no default printer</source>
        <translation>Le système d&apos;impression n&apos;a pas d&apos;imprimante par défaut</translation>
    </message>
    <message id="PrintSystem_not_allowed">
        <source>The print system does not allow this station to change its printers</source>
        <translation>Le système d&apos;impression n&apos;autorise pas ce poste à modifier ses imprimantes</translation>
    </message>
    <message id="PrintSystem_not_installed">
        <source>The print system is not installed on this station</source>
        <translation>Le système d&apos;impression n&apos;est pas installé sur ce poste</translation>
    </message>
    <message id="PrintSystem_printer_disabled">
        <source>the printer is disabled</source>
        <translation>l&apos;imprimante est désactivée</translation>
    </message>
    <message id="PrintSystem_printer_refuses_jobs">
        <source>The printer @1 refuses jobs</source>
        <translation>L&apos;imprimante @1 refuse les travaux</translation>
    </message>
    <message id="PrintSystem_printer_unknown">
        <source>The printer @1 is unknown to the print system</source>
        <translation>L&apos;imprimante @1 est inconnue du système d&apos;impression</translation>
    </message>
    <message id="PrintSystem_request_refused">
        <source>The print system refused the request</source>
        <translation>Le système d&apos;impression a refusé la demande</translation>
    </message>
    <message id="ProdActionsList_Actions">
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message id="ProdTileInfos_Failure">
        <source>Failure</source>
        <translation>Échec</translation>
    </message>
    <message id="ProdTileInfos_In_progress">
        <source>In progress</source>
        <translation>En cours</translation>
    </message>
    <message id="ProdTileInfos_Not_started">
        <source>Not started</source>
        <translation>Non démarré</translation>
    </message>
    <message id="ProdTileInfos_Paused">
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message id="ProdTileInfos_Skip">
        <source>Skip</source>
        <translation>Passer</translation>
    </message>
    <message id="ProdTileInfos_Success">
        <source>Success</source>
        <translation>Réussi</translation>
    </message>
    <message id="ProdTileStep_Finish_rework">
        <source>Finish rework</source>
        <translation>Terminer la retouche</translation>
    </message>
    <message id="ProdTileStep_Go_to_next_step_to_rework">
        <source>Go to next step to rework</source>
        <translation>Aller à l&apos;étape suivante à retoucher</translation>
    </message>
    <message id="ProdTileStep_Step_rework">
        <source>Step rework</source>
        <translation>Retouche de l&apos;étape</translation>
    </message>
    <message id="ProductionPage_Previous_results_loading">
        <source>Loading the previous results...</source>
        <translation>Chargement des résultats précédents...</translation>
    </message>
    <message id="ProfileModel_EnVersionCompatibility_installed_version">
        <source>Version of the workstation: %1&lt;br&gt;Version of this program: %2</source>
        <translation>Version du poste : %1&lt;br&gt;Version de ce programme : %2</translation>
    </message>
    <message id="ProfileModel_EnVersionCompatibility_newerVersion">
        <source>Newer version</source>
        <translation>Version plus récente</translation>
    </message>
    <message id="ProfileModel_EnVersionCompatibility_newerVersion_error_message">
        <source>The workstation runs a newer version than this program: its sequences may not open here</source>
        <translation>Le poste utilise une version plus récente que ce programme : ses séquences risquent de ne pas s&apos;ouvrir ici</translation>
    </message>
    <message id="ProfileModel_EnVersionCompatibility_olderVersion">
        <source>Older version</source>
        <translation>Version plus ancienne</translation>
    </message>
    <message id="ProfileModel_EnVersionCompatibility_olderVersion_error_message">
        <source>The workstation runs an older version than this program: sequences made here may not run there</source>
        <translation>Le poste utilise une version plus ancienne que ce programme : les séquences faites ici risquent de ne pas y fonctionner</translation>
    </message>
    <message id="ProfilePanel_Create_new">
        <source>Create new</source>
        <translation>Créer</translation>
    </message>
    <message id="ProfilePanel_Delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="ProfilePanel_Edit">
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message id="ProfilePanel_Export_to_selected">
        <source>Export to selected</source>
        <translation>Exporter vers la sélection</translation>
    </message>
    <message id="ProfilePanel_profile_Name">
        <source>Profile Name</source>
        <translation>Nom du profil</translation>
    </message>
    <message id="ProfilePanel_Select">
        <source>Select</source>
        <translation>Choisir</translation>
    </message>
    <message id="Profiles_Command__1_failed__2">
        <source>The command %1 failed: %2</source>
        <translation>La commande %1 a échoué : %2</translation>
    </message>
    <message id="Profiles_Connection_Done_But_Invalid_HALVO_Config">
        <source>Connected, but the workstation&apos;s configuration is incomplete%1</source>
        <translation>Connecté, mais la configuration du poste est incomplète%1</translation>
    </message>
    <message id="Profiles_Export_config_to">
        <source>Export the configuration to</source>
        <translation>Exporter la configuration vers&#xa0;</translation>
    </message>
    <message id="ProfilesEdition_Comm_Popup_Title">
        <source>Communication parameters</source>
        <translation>Paramètres de communication</translation>
    </message>
    <message id="ProfilesEdition_Connect">
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message id="ProfilesEdition_Distant">
        <source>Distant</source>
        <translation>Distant</translation>
    </message>
    <message id="ProfilesEdition_Edit_Comm">
        <source>Edit communication parameters</source>
        <translation>Modifier les paramètres de communication</translation>
    </message>
    <message id="ProfilesEdition_halvo_ip">
        <source>Halvo Corvel Ip Adress</source>
        <translation>Adresse IP du HALVO Corvel</translation>
    </message>
    <message id="ProfilesEdition_halvo_name">
        <source>Halvo Corvel Name</source>
        <translation>Nom du HALVO Corvel</translation>
    </message>
    <message id="ProfilesEdition_halvo_version">
        <source>Halvo Corvel Version</source>
        <translation>Version du HALVO Corvel</translation>
    </message>
    <message id="ProfilesEdition_Load_from_file">
        <source>Load from file</source>
        <translation>Charger depuis un fichier</translation>
    </message>
    <message id="ProfilesEdition_Load_profile_from_backup_file">
        <source>Load profile from backup file</source>
        <translation>Charger le profil depuis un fichier de sauvegarde</translation>
    </message>
    <message id="ProfilesEdition_Load_sequences_files">
        <source>Load sequences files</source>
        <translation>Charger des fichiers de séquences</translation>
    </message>
    <message id="ProfilesEdition_Local">
        <source>Local</source>
        <translation>Local</translation>
    </message>
    <message id="ProfilesEdition_Update_from_file">
        <source>Update from backup file</source>
        <translation>Mettre à jour depuis un fichier de sauvegarde</translation>
    </message>
    <message id="ReconnectDevicePannel_Close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="ReconnectDevicePannel_Continue">
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message id="ReconnectDevicePannel_Exit_sequence">
        <source>Exit sequence</source>
        <translation>Quitter la séquence</translation>
    </message>
    <message id="ReconnectDevicePannel_Expiration_date_">
        <source>Expiration date:</source>
        <translation>Date d&apos;expiration :</translation>
    </message>
    <message id="ReconnectDevicePannel_One_or_more_tools_or_their_devices_are_not_available_in_the_configuration__">
        <source>One or more tools or their devices are not available in the configuration: </source>
        <translation>Un ou plusieurs outils ou leurs équipements ne sont pas disponibles dans la configuration : </translation>
    </message>
    <message id="ReconnectDevicePannel_One_or_more_tools_or_their_devices_will_soon_be_expired__">
        <source>One or more tools or their devices will soon be expired: </source>
        <translation>Un ou plusieurs outils ou leurs équipements vont bientôt expirer : </translation>
    </message>
    <message id="ReconnectDevicePannel_One_or_more_tools_required_for_the_step_are_disconnected__">
        <source>One or more tools required for the step are disconnected: </source>
        <translation>Un ou plusieurs outils nécessaires à l&apos;étape sont déconnectés : </translation>
    </message>
    <message id="ReconnectDevicePannel_Reconnect">
        <source>Reconnect</source>
        <translation>Reconnecter</translation>
    </message>
    <message id="ReconnectDevicePannel_Tool_expired_on_">
        <source>Tool expired on:</source>
        <translation>Outil expiré le :</translation>
    </message>
    <message id="ReconnectDevicePannel_Tool_s__disconnected">
        <source>Tool(s) disconnected</source>
        <translation>Outil(s) déconnecté(s)</translation>
    </message>
    <message id="ReconnectDevicePannel_Tool_s__or_device_s__soon_to_be_expired">
        <source>Tool(s) or device(s) soon to be expired</source>
        <translation>Outil(s) ou équipement(s) bientôt expiré(s)</translation>
    </message>
    <message id="ReconnectDevicePannel_Tool_s__or_device_s__unavailable">
        <source>Tool(s) or device(s) unavailable</source>
        <translation>Outil(s) ou équipement(s) indisponible(s)</translation>
    </message>
    <message id="ReportWorker_no_job_named">
        <source>The print system did not say which job it made of the report</source>
        <translation>Le système d&apos;impression n&apos;a pas indiqué quel travail il a fait du rapport</translation>
    </message>
    <message id="ReportWorker_report_waiting_at_printer">
        <source>The report is waiting at printer @1</source>
        <translation>Le rapport est en attente sur l&apos;imprimante @1</translation>
    </message>
    <message id="ReworkComment_Comment_combo">
        <source>Repair comment for the report</source>
        <translation>Commentaire de réparation pour le rapport</translation>
    </message>
    <message id="Right_Access_Config">
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message id="Right_Access_GroupsConfig">
        <source>User groups</source>
        <translation>Groupes d&apos;utilisateurs</translation>
    </message>
    <message id="Right_Access_JobManager">
        <source>Sequence manager</source>
        <translation>Gestionnaire de séquences</translation>
    </message>
    <message id="Right_Access_Maintenance">
        <source>Maintenance</source>
        <translation>Maintenance</translation>
    </message>
    <message id="Right_Access_Operation">
        <source>Operation</source>
        <translation>Production</translation>
    </message>
    <message id="Right_Access_Params">
        <source>Parameters</source>
        <translation>Paramètres</translation>
    </message>
    <message id="Right_Access_Results">
        <source>Results</source>
        <translation>Résultats</translation>
    </message>
    <message id="Right_Access_Workspace">
        <source>Workplace</source>
        <translation>Espace de travail</translation>
    </message>
    <message id="Right_Allow_Logout">
        <source>Logout</source>
        <translation>Déconnexion</translation>
    </message>
    <message id="Right_Continue">
        <source>Continue</source>
        <translation>Reprise</translation>
    </message>
    <message id="Right_Delete_Files">
        <source>Delete files</source>
        <translation>Suppression de fichiers</translation>
    </message>
    <message id="Right_Delete_Results">
        <source>Delete results</source>
        <translation>Suppression de résultats</translation>
    </message>
    <message id="Right_Full_Access">
        <source>Full access</source>
        <translation>Accès complet</translation>
    </message>
    <message id="Right_Quit_Application">
        <source>Quit the application</source>
        <translation>Quitter le programme</translation>
    </message>
    <message id="Right_Rework">
        <source>Rework</source>
        <translation>Retouche</translation>
    </message>
    <message id="Right_Skip_Abort">
        <source>Skip and abort</source>
        <translation>Saut et abandon</translation>
    </message>
    <message id="Right_Tools_Config">
        <source>Tools configuration</source>
        <translation>Configuration des outils</translation>
    </message>
    <message id="RightPaneParameters_art_template_not_found">
        <source>The template file cannot be imported</source>
        <translation>Le fichier de modèle ne peut pas être importé</translation>
    </message>
    <message id="RightPaneParameters_Channels">
        <source>Channels</source>
        <translation>Voies</translation>
    </message>
    <message id="RightPaneParameters_Confirm_delete_template">
        <source>Delete the template file %1?</source>
        <translation>Supprimer le fichier de modèle %1 ?</translation>
    </message>
    <message id="RightPaneParameters_Import_template_file">
        <source>Import template file</source>
        <translation>Importer un fichier de modèle</translation>
    </message>
    <message id="RightPaneParameters_Installed_template_files">
        <source>Installed template files</source>
        <translation>Fichiers de modèle installés</translation>
    </message>
    <message id="RightPaneParameters_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="RightPaneParameters_Number_of_modules">
        <source>Number of modules</source>
        <translation>Nombre de modules</translation>
    </message>
    <message id="RightPaneParameters_Parameters">
        <source>Parameters</source>
        <translation>Paramètres</translation>
    </message>
    <message id="RightPaneParameters_Presets">
        <source>Presets</source>
        <translation>Programmes</translation>
    </message>
    <message id="RightPaneParameters_Show_installed_templates">
        <source>Show installed templates</source>
        <translation>Afficher les modèles installés</translation>
    </message>
    <message id="RightPaneProductsList_Add_device">
        <source>Add device</source>
        <translation>Ajouter un équipement</translation>
    </message>
    <message id="RightPaneProductsList_Add_tool">
        <source>Add tool</source>
        <translation>Ajouter un outil</translation>
    </message>
    <message id="RightPaneProductsList_Search">
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message id="RootPage_Configuration_changed_Restart_needed">
        <source>The configuration has changed: the station must restart to apply it.</source>
        <translation>La configuration a changé : le poste doit redémarrer pour l&apos;appliquer.</translation>
    </message>
    <message id="RootPage_Default_administrator">
        <source>Default administrator</source>
        <translation>Administrateur par défaut</translation>
    </message>
    <message id="RootPage_Restart_now">
        <source>Restart now</source>
        <translation>Redémarrer maintenant</translation>
    </message>
    <message id="RootPage_Service_error">
        <source>Service error:</source>
        <translation>Erreur de service :</translation>
    </message>
    <message id="RootPage_Warning_Local_storage_space_is_almost_full">
        <source>Warning: the local storage is almost full</source>
        <translation>Attention : le stockage local est presque plein</translation>
    </message>
    <message id="RootPage_Warning_Service_1_stopped_unexpectedly">
        <source>Warning: the service %1 stopped unexpectedly</source>
        <translation>Attention : le service %1 s&apos;est arrêté de façon inattendue</translation>
    </message>
    <message id="SelectReportPanel_Database_Results">
        <source>Database results</source>
        <translation>Bases de résultats</translation>
    </message>
    <message id="SelectReportPanel_Delete_DB_failed">
        <source>Failed to delete the results database %1: %2</source>
        <translation>Impossible de supprimer la base de résultats %1 : %2</translation>
    </message>
    <message id="SelectReportPanel_Delete_PDF_failed">
        <source>Failed to delete the PDF report %1: %2</source>
        <translation>Impossible de supprimer le rapport PDF %1 : %2</translation>
    </message>
    <message id="SelectReportPanel_Generate_PDF">
        <source>Generate PDF</source>
        <translation>Générer le PDF</translation>
    </message>
    <message id="SelectReportPanel_Generating_file">
        <source>Generating file %1...</source>
        <translation>Création du fichier %1...</translation>
    </message>
    <message id="SelectReportPanel_Invalid_report_file">
        <source>Invalid report file</source>
        <translation>Fichier de rapport invalide</translation>
    </message>
    <message id="SelectReportPanel_PDF_file_generation_done">
        <source>PDF file generation done</source>
        <translation>Fichier PDF créé</translation>
    </message>
    <message id="SelectReportPanel_PDF_generated_error">
        <source>Error generating the PDF file %1: %2</source>
        <translation>Erreur lors de la création du fichier PDF %1 : %2</translation>
    </message>
    <message id="SelectReportPanel_PDF_Reports">
        <source>PDF reports</source>
        <translation>Rapports PDF</translation>
    </message>
    <message id="SelectReportPanel_Print">
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message id="SelectReportPanel_Report_reference">
        <source>Report reference</source>
        <translation>Référence du rapport</translation>
    </message>
    <message id="SelectReportPanel_Result_reference">
        <source>Result reference</source>
        <translation>Référence du résultat</translation>
    </message>
    <message id="SelectReportPanel_Select_a_printer">
        <source>Select a printer</source>
        <translation>Choisir une imprimante</translation>
    </message>
    <message id="SelectReportPanel_Select_a_template">
        <source>Select a template</source>
        <translation>Choisir un modèle</translation>
    </message>
    <message id="SelectReportPanel_Select_template">
        <source>Select template</source>
        <translation>Choisir le modèle</translation>
    </message>
    <message id="SelectReportPanel_Selected_template">
        <source>Selected template:</source>
        <translation>Modèle choisi :</translation>
    </message>
    <message id="SelectReportPanel_Updating_files_list">
        <source>Updating files list...</source>
        <translation>Mise à jour de la liste des fichiers...</translation>
    </message>
    <message id="SelectReportPanel_View">
        <source>View</source>
        <translation>Afficher</translation>
    </message>
    <message id="SelectSequencePanel_Back">
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message id="SelectSequencePanel_Continue">
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message id="SelectSequencePanel_ERROR__Sequence_already_done">
        <source>ERROR: Sequence already done</source>
        <translation>ERREUR : séquence déjà faite</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_HalvoBusy">
        <source>HALVO Corvel is busy</source>
        <translation>Le HALVO Corvel est occupé</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_HalvoNotProducing">
        <source>HALVO is not in production</source>
        <translation>Le HALVO n&apos;est pas en production</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_Internal">
        <source>Sequence launch failed (internal error)</source>
        <translation>Le lancement de la séquence a échoué (erreur interne)</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SequencerNotAvailable">
        <source>Sequencer is not available</source>
        <translation>Le séquenceur n&apos;est pas disponible</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_Timeout">
        <source>Sequencer did not respond to the launch request</source>
        <translation>Le séquenceur n&apos;a pas répondu à la demande de lancement</translation>
    </message>
    <message id="SelectSequencePanel_Loading___">
        <source>Loading...</source>
        <translation>Chargement...</translation>
    </message>
    <message id="SelectSequencePanel_New">
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message id="SelectSequencePanel_Notes_Only">
        <source>Notes only</source>
        <translation>Notes seules</translation>
    </message>
    <message id="SelectSequencePanel_Please_wait__Generating_sequence_repport___">
        <source>Please wait: generating the run report...</source>
        <translation>Veuillez patienter : création du rapport du cycle...</translation>
    </message>
    <message id="SelectSequencePanel_Product_ID">
        <source>Product ID</source>
        <translation>ID du produit</translation>
    </message>
    <message id="SelectSequencePanel_Reset">
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message id="SelectSequencePanel_Sequence_reference">
        <source>Sequence reference</source>
        <translation>Référence de la séquence</translation>
    </message>
    <message id="RunsListView_State_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="RunsListView_State_NOK">
        <source>NOK</source>
        <translation>NOK</translation>
    </message>
    <message id="RunsListView_State_open">
        <source>Open</source>
        <translation>En cours</translation>
    </message>
    <message id="RunsListView_Sequence">
        <source>Sequence</source>
        <translation>Séquence</translation>
    </message>
    <message id="RunsListView_Last_change">
        <source>Last change</source>
        <translation>Dernière modification</translation>
    </message>
    <message id="RunsListView_State">
        <source>State</source>
        <translation>État</translation>
    </message>
    <message id="SelectSequenceReworkPanel_ERROR_Failure_to_load_sequence">
        <source>ERROR: the sequence cannot be loaded</source>
        <translation>ERREUR : la séquence ne peut pas être chargée</translation>
    </message>
    <message id="SelectSequenceReworkPanel_ERROR_Failure_to_save_and_start_sequence_rework">
        <source>ERROR: the rework cannot be saved and started</source>
        <translation>ERREUR : la retouche ne peut pas être enregistrée et démarrée</translation>
    </message>
    <message id="SelectSequenceReworkPanel_ERROR_Failure_to_save_notes">
        <source>ERROR: the notes cannot be saved</source>
        <translation>ERREUR : les notes ne peuvent pas être enregistrées</translation>
    </message>
    <message id="SelectSequenceReworkPanel_Please_wait_Reading_sequence_report">
        <source>Please wait: reading the run&apos;s report...</source>
        <translation>Veuillez patienter : lecture du rapport du cycle...</translation>
    </message>
    <message id="SelectSkipPannel_Cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="SelectSkipPannel_Comment">
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message id="SelectSkipPannel_Current_action">
        <source>Current action</source>
        <translation>Action en cours</translation>
    </message>
    <message id="SelectSkipPannel_Current_sequence">
        <source>Current sequence</source>
        <translation>Séquence en cours</translation>
    </message>
    <message id="SelectSkipPannel_Current_step">
        <source>Current step</source>
        <translation>Étape en cours</translation>
    </message>
    <message id="SelectSkipPannel_No_action_active_message">
        <source>No action is currently active on this step. Skip type has been set to &apos;Current step&apos;.</source>
        <translation>Aucune action n&apos;est en cours sur cette étape. Le type de saut a été mis à « Étape en cours ».</translation>
    </message>
    <message id="SelectSkipPannel_Skip">
        <source>Skip</source>
        <translation>Passer</translation>
    </message>
    <message id="SelectSkipPannel_Skip_to_step">
        <source>Skip to step</source>
        <translation>Passer à l&apos;étape</translation>
    </message>
    <message id="SelectSkipPannel_Skip_type">
        <source>Skip type</source>
        <translation>Type de saut</translation>
    </message>
    <message id="SelectSkipPannel_Validate">
        <source>Validate</source>
        <translation>Valider</translation>
    </message>
    <message id="SelectUser_Cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="SelectUser_Enter_user_ID">
        <source>Enter user ID</source>
        <translation>Saisissez l&apos;identifiant utilisateur</translation>
    </message>
    <message id="SelectUser_Login">
        <source>Login</source>
        <translation>Connexion</translation>
    </message>
    <message id="SelectUser_Logout">
        <source>Logout</source>
        <translation>Déconnexion</translation>
    </message>
    <message id="Sequence_End">
        <source>End</source>
        <translation>Fin</translation>
    </message>
    <message id="Sequence_Start">
        <source>Start</source>
        <translation>Début</translation>
    </message>
    <message id="Sequence_Sub_in">
        <source>Sub-sequence in</source>
        <translation>Entrée de sous-séquence</translation>
    </message>
    <message id="Sequence_Sub_out">
        <source>Sub-sequence out</source>
        <translation>Sortie de sous-séquence</translation>
    </message>
    <message id="SequenceEditor_Active">
        <source>Active</source>
        <translation>Active</translation>
    </message>
    <message id="SequenceEditor_Cannot_save_project_">
        <source>Cannot save project.</source>
        <translation>Impossible d&apos;enregistrer le projet.</translation>
    </message>
    <message id="SequenceEditor_Control">
        <source>Inspection</source>
        <translation>Contrôle</translation>
    </message>
    <message id="SequenceEditor_In_test">
        <source>In test</source>
        <translation>En test</translation>
    </message>
    <message id="SequenceEditor_Inactive">
        <source>Inactive</source>
        <translation>Inactive</translation>
    </message>
    <message id="SequenceEditor_Information">
        <source>Information</source>
        <translation>Informations</translation>
    </message>
    <message id="SequenceEditor_Job_ID">
        <source>Job ID</source>
        <translation>ID de la séquence</translation>
    </message>
    <message id="SequenceEditor_Job_Name">
        <source>Job Name</source>
        <translation>Nom de la séquence</translation>
    </message>
    <message id="SequenceEditor_Minor_change_detected">
        <source>Only minor changes were made. Save them as a new revision, or in the current revision?</source>
        <translation>Seules des modifications mineures ont été faites. Les enregistrer dans une nouvelle révision, ou dans la révision actuelle ?</translation>
    </message>
    <message id="SequenceEditor_Print_final_report">
        <source>Print final report</source>
        <translation>Imprimer le rapport final</translation>
    </message>
    <message id="SequenceEditor_Printer_name">
        <source>Printer name</source>
        <translation>Nom de l&apos;imprimante</translation>
    </message>
    <message id="SequenceEditor_Project_saved_">
        <source>Project saved.</source>
        <translation>Projet enregistré.</translation>
    </message>
    <message id="SequenceEditor_Report_template">
        <source>Report template</source>
        <translation>Modèle de rapport</translation>
    </message>
    <message id="SequenceEditor_save_and_update">
        <source>Save as a new revision</source>
        <translation>Enregistrer dans une nouvelle révision</translation>
    </message>
    <message id="SequenceEditor_save_in_current_revision">
        <source>Save in the current revision</source>
        <translation>Enregistrer dans la révision actuelle</translation>
    </message>
    <message id="SequenceEditor_Sequence_time__s_">
        <source>Sequence time (s)</source>
        <translation>Durée de la séquence (s)</translation>
    </message>
    <message id="SequenceEditor_Status">
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message id="SequenceEditor_TextSize_migrated_">
        <source>Text size migrated on %1 media.</source>
        <translation>Taille du texte convertie sur %1 médias.</translation>
    </message>
    <message id="SequenceEditor_Variables_list">
        <source>Variables list</source>
        <translation>Liste des variables</translation>
    </message>
    <message id="SequenceGraph_Copy__keep_original_">
        <source>Copy (keep original)</source>
        <translation>Copier (garder l&apos;original)</translation>
    </message>
    <message id="SequenceGraph_ID_or_Label_changed">
        <source>The sequence&apos;s ID or name has changed. Save it as a copy and keep the original, or replace the original and delete its history?</source>
        <translation>L&apos;ID ou le nom de la séquence a changé. L&apos;enregistrer comme copie en gardant l&apos;original, ou remplacer l&apos;original et supprimer son historique ?</translation>
    </message>
    <message id="SequenceGraph_Quit_without_saving">
        <source>Quit without saving</source>
        <translation>Quitter sans enregistrer</translation>
    </message>
    <message id="SequenceGraph_Replace__delete_history_">
        <source>Replace (delete history)</source>
        <translation>Remplacer (supprimer l&apos;historique)</translation>
    </message>
    <message id="SequenceGraph_Save_and_quit">
        <source>Save and quit</source>
        <translation>Enregistrer et quitter</translation>
    </message>
    <message id="SequenceGraph_They_are_unsavable_changes">
        <source>These changes cannot be saved.</source>
        <translation>Ces modifications ne peuvent pas être enregistrées.</translation>
    </message>
    <message id="SequenceGraph_You_have_unsaved_changes">
        <source>You have unsaved changes.</source>
        <translation>Vous avez des modifications non enregistrées.</translation>
    </message>
    <message id="Sequencer_ERROR__Cannot_load_sequence_file">
        <source>ERROR: cannot load the sequence file</source>
        <translation>ERREUR : impossible de charger le fichier de séquence</translation>
    </message>
    <message id="Sequencer_Error__step___1__does_not_have_a_main_tool">
        <source>Error: step @1 does not have a main tool</source>
        <translation>Erreur : l&apos;étape @1 n&apos;a pas d&apos;outil principal</translation>
    </message>
    <message id="Sequencer_ERROR_Barecode_reader_returned_incorrect_data">
        <source>ERROR: Barecode reader returned incorrect data</source>
        <translation>ERREUR : le lecteur de codes-barres a renvoyé des données incorrectes</translation>
    </message>
    <message id="Sequencer_ERROR_cannot_open_pdf">
        <source>ERROR: cannot open the PDF file</source>
        <translation>ERREUR : impossible d&apos;ouvrir le fichier PDF</translation>
    </message>
    <message id="Sequencer_ERROR_cannot_overwrite_completed">
        <source>ERROR: a completed run cannot be overwritten</source>
        <translation>ERREUR : un cycle terminé ne peut pas être écrasé</translation>
    </message>
    <message id="Sequencer_ERROR_external_file_not_reachable">
        <source>ERROR: a media file of the sequence cannot be reached</source>
        <translation>ERREUR : un fichier média de la séquence est inaccessible</translation>
    </message>
    <message id="Sequencer_ERROR_external_folder_not_reachable">
        <source>ERROR: an external folder of the sequence cannot be reached</source>
        <translation>ERREUR : un dossier externe de la séquence est inaccessible</translation>
    </message>
    <message id="Sequencer_Error_label_of_step_cannot_be_read">
        <source>Error: the label of step @1 cannot be read</source>
        <translation>Erreur : l&apos;étiquette de l&apos;étape @1 est illisible</translation>
    </message>
    <message id="Sequencer_ERROR_load_nodes_failed">
        <source>ERROR: the steps of the sequence could not be loaded</source>
        <translation>ERREUR : les étapes de la séquence n&apos;ont pas pu être chargées</translation>
    </message>
    <message id="Sequencer_ERROR_pdf_page_conversion_failed">
        <source>ERROR: a PDF page could not be shown</source>
        <translation>ERREUR : une page PDF n&apos;a pas pu être affichée</translation>
    </message>
    <message id="Sequencer_ERROR_plugin_assignment_failed">
        <source>ERROR: a step of the sequence has no plug-in to run it</source>
        <translation>ERREUR : une étape de la séquence n&apos;a pas de plug-in pour l&apos;exécuter</translation>
    </message>
    <message id="Sequencer_ERROR_sequence_file_cannot_be_opened">
        <source>ERROR: the sequence file cannot be opened</source>
        <translation>ERREUR : le fichier de séquence ne peut pas être ouvert</translation>
    </message>
    <message id="Sequencer_ERROR_sequence_format_too_recent">
        <source>ERROR: the sequence file was made by a newer version of the station</source>
        <translation>ERREUR : le fichier de séquence a été fait par une version plus récente du poste</translation>
    </message>
    <message id="Sequencer_ERROR_sequence_init_failed">
        <source>ERROR: the sequence could not be started</source>
        <translation>ERREUR : la séquence n&apos;a pas pu démarrer</translation>
    </message>
    <message id="Sequencer_ERROR_sequence_json_not_found">
        <source>ERROR: the sequence file holds no sequence definition</source>
        <translation>ERREUR : le fichier de séquence ne contient pas de définition de séquence</translation>
    </message>
    <message id="Sequencer_ERROR_sequence_json_parse_error">
        <source>ERROR: the sequence definition cannot be read</source>
        <translation>ERREUR : la définition de la séquence est illisible</translation>
    </message>
    <message id="Sequencer_ERROR_sequence_unpack_failed">
        <source>ERROR: the sequence file cannot be unpacked</source>
        <translation>ERREUR : le fichier de séquence ne peut pas être décompressé</translation>
    </message>
    <message id="Sequencer_ERROR_sequencer_not_available">
        <source>ERROR: the sequencer is not available</source>
        <translation>ERREUR : le séquenceur n&apos;est pas disponible</translation>
    </message>
    <message id="Sequencer_ERROR_the_sequence_file_is_invalid">
        <source>ERROR: the sequence file is invalid</source>
        <translation>ERREUR : le fichier de séquence n&apos;est pas valide</translation>
    </message>
    <message id="Sequencer_ERROR_tool_expired">
        <source>ERROR: the validity of a tool of the sequence has expired</source>
        <translation>ERREUR : la validité d&apos;un outil de la séquence a expiré</translation>
    </message>
    <message id="Sequencer_ERROR_tool_not_available">
        <source>ERROR: a tool of the sequence is not available</source>
        <translation>ERREUR : un outil de la séquence n&apos;est pas disponible</translation>
    </message>
    <message id="Sequencer_Failure_to_build_PDF_report">
        <source>Failure to build the PDF report</source>
        <translation>Échec de la création du rapport PDF</translation>
    </message>
    <message id="Sequencer_PreValidation_HalvoBusy">
        <source>The station is busy: try again in a moment</source>
        <translation>Le poste est occupé : réessayez dans un instant</translation>
    </message>
    <message id="Sequencer_PreValidation_JobNotPending">
        <source>This sequence is not waiting to be run</source>
        <translation>Cette séquence n&apos;est pas en attente d&apos;exécution</translation>
    </message>
    <message id="Sequencer_PreValidation_NothingToReset">
        <source>There is no run to reset</source>
        <translation>Il n&apos;y a aucun cycle à réinitialiser</translation>
    </message>
    <message id="Sequencer_PreValidation_SequenceAlreadyStarted">
        <source>A run is already under way</source>
        <translation>Un cycle est déjà en cours</translation>
    </message>
    <message id="Sequencer_PreValidation_SequenceFinished">
        <source>This run is already finished</source>
        <translation>Ce cycle est déjà terminé</translation>
    </message>
    <message id="Sequencer_PreValidation_SequenceMissing">
        <source>The sequence does not exist on this station</source>
        <translation>La séquence n&apos;existe pas sur ce poste</translation>
    </message>
    <message id="Sequencer_PreValidation_SerialFormatInvalid">
        <source>The serial number does not match the format the sequence expects</source>
        <translation>Le numéro de série ne respecte pas le format attendu par la séquence</translation>
    </message>
    <message id="Sequencer_PreValidation_SerialNotAvailable">
        <source>A run of this serial number is already finished</source>
        <translation>Un cycle de ce numéro de série est déjà terminé</translation>
    </message>
    <message id="Sequencer_PreValidation_SerialNumberMissing">
        <source>No serial number given</source>
        <translation>Aucun numéro de série indiqué</translation>
    </message>
    <message id="Sequencer_PreValidation_ToolExpired">
        <source>The validity of a tool of the sequence has expired</source>
        <translation>La validité d&apos;un outil de la séquence a expiré</translation>
    </message>
    <message id="Sequencer_PreValidation_ToolNotAvailable">
        <source>A tool of the sequence is not available</source>
        <translation>Un outil de la séquence n&apos;est pas disponible</translation>
    </message>
    <message id="Sequencer_Results_file_unavailable">
        <source>The results file is not available yet (synchronisation under way)</source>
        <translation>Le fichier de résultats n&apos;est pas encore disponible (synchronisation en cours)</translation>
    </message>
    <message id="SequencesList_Close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="SequencesList_Export">
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message id="SequencesList_Export_profile_configuration">
        <source>Export profile configuration</source>
        <translation>Exporter la configuration du profil</translation>
    </message>
    <message id="SequencesList_Export_to_file">
        <source>Export to file</source>
        <translation>Exporter vers un fichier</translation>
    </message>
    <message id="SequencesList_Export_to_workstation">
        <source>Export to workstation</source>
        <translation>Exporter vers le poste</translation>
    </message>
    <message id="SequencesList_Import_from_files">
        <source>Import from files</source>
        <translation>Importer depuis des fichiers</translation>
    </message>
    <message id="SequencesList_Import_selected">
        <source>Import Selected</source>
        <translation>Importer la sélection</translation>
    </message>
    <message id="SequencesList_Job_Name">
        <source>Job name</source>
        <translation>Nom de la séquence</translation>
    </message>
    <message id="SequencesList_Return">
        <source>Return</source>
        <translation>Retour</translation>
    </message>
    <message id="SequencesList_Sequences_transfer_status">
        <source>Sequences transfer status</source>
        <translation>État du transfert des séquences</translation>
    </message>
    <message id="serial_device_selection_Detect_Device">
        <source>Detect device</source>
        <translation>Détecter l&apos;équipement</translation>
    </message>
    <message id="serial_device_selection_Device_name_is_disconnected">
        <source>%1 is disconnected</source>
        <translation>%1 est déconnecté</translation>
    </message>
    <message id="serial_device_selection_device_setup">
        <source>Device setup</source>
        <translation>Réglage de l&apos;équipement</translation>
    </message>
    <message id="serial_device_selection_Linked_to">
        <source>Linked to</source>
        <translation>Relié à&#xa0;</translation>
    </message>
    <message id="serial_device_selection_No_device_selected">
        <source>No device selected</source>
        <translation>Aucun équipement choisi</translation>
    </message>
    <message id="serial_device_selection_Scanning">
        <source>Scanning</source>
        <translation>Recherche en cours</translation>
    </message>
    <message id="serial_device_selection_Start_search">
        <source>Start search</source>
        <translation>Lancer la recherche</translation>
    </message>
    <message id="serial_device_selection_Stop_search">
        <source>Stop search</source>
        <translation>Arrêter la recherche</translation>
    </message>
    <message id="ServiceApiClient_HelpDesc">
        <source>Connection settings (TLS/mTLS, port, certificates) used to communicate with the selected Halvo Corvel. With no profile selected the default configuration shared by all profiles is being edited.</source>
        <translation>Paramètres de connexion (TLS/mTLS, port, certificats) utilisés pour communiquer avec le Halvo Corvel choisi. Sans profil choisi, c&apos;est la configuration par défaut partagée par tous les profils qui est modifiée.</translation>
    </message>
    <message id="ServiceApiClient_Title">
        <source>Communication Configuration</source>
        <translation>Configuration de la communication</translation>
    </message>
    <message id="ServiceApiServer_Http_API_server_HelpDesc">
        <source>HTTP/HTTPS server used to manage and share production results through a REST API. It allows external systems to interface with Halvo, retrieving production data and real-time results.</source>
        <translation>Serveur HTTP/HTTPS qui gère et partage les résultats de production par une API REST. Il permet aux systèmes externes de dialoguer avec le Halvo et d&apos;obtenir les données de production et les résultats en temps réel.</translation>
    </message>
    <message id="ServiceApiServer_Http_API_server_HelpTitle">
        <source>HTTP API server</source>
        <translation>Serveur API HTTP</translation>
    </message>
    <message id="ServiceApiServer_Title">
        <source>API Server Configuration</source>
        <translation>Configuration du serveur API</translation>
    </message>
    <message id="ServiceCustomizeAndCheck_Customize_Service">
        <source>Customize service</source>
        <translation>Personnaliser le service</translation>
    </message>
    <message id="ServiceEnableAndCheck_Enable_Service">
        <source>Enable service</source>
        <translation>Activer le service</translation>
    </message>
    <message id="ServiceEnableAndCheck_Test_Connection">
        <source>Test connection</source>
        <translation>Tester la connexion</translation>
    </message>
    <message id="ServiceItem_Add_Certificate">
        <source>Add certificate</source>
        <translation>Ajouter un certificat</translation>
    </message>
    <message id="ServiceItem_Address_Placeholder">
        <source>IP address or hostname</source>
        <translation>Adresse IP ou nom d&apos;hôte</translation>
    </message>
    <message id="ServiceItem_Allow_Self_Signed">
        <source>Allow self-signed root CA</source>
        <translation>Accepter une CA racine auto-signée</translation>
    </message>
    <message id="ServiceItem_Cert_Expiration">
        <source>Expiration</source>
        <translation>Expiration</translation>
    </message>
    <message id="ServiceItem_Cert_File">
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message id="ServiceItem_Cert_Fingerprint">
        <source>Fingerprint</source>
        <translation>Empreinte</translation>
    </message>
    <message id="ServiceItem_Certificates">
        <source>Certificates</source>
        <translation>Certificats</translation>
    </message>
    <message id="ServiceItem_Listen_Port">
        <source>Listen Port:</source>
        <translation>Port d&apos;écoute :</translation>
    </message>
    <message id="ServiceItem_mTLS">
        <source>mTLS</source>
        <translation>mTLS</translation>
    </message>
    <message id="ServiceItem_No_TLS">
        <source>No TLS (unencrypted)</source>
        <translation>Sans TLS (non chiffré)</translation>
    </message>
    <message id="ServiceItem_P12_Password">
        <source>P12 Password:</source>
        <translation>Mot de passe P12 :</translation>
    </message>
    <message id="ServiceItem_Port_Number">
        <source>Port number</source>
        <translation>Numéro de port</translation>
    </message>
    <message id="ServiceItem_Protocol">
        <source>Protocol:</source>
        <translation>Protocole :</translation>
    </message>
    <message id="ServiceItem_Protocol_TCP">
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message id="ServiceItem_Protocol_UDP">
        <source>UDP</source>
        <translation>UDP</translation>
    </message>
    <message id="ServiceItem_Reload_Certificate">
        <source>Reload certificate</source>
        <translation>Recharger le certificat</translation>
    </message>
    <message id="ServiceItem_Select_P12_File">
        <source>Select P12 Package file</source>
        <translation>Choisir le fichier de paquet P12</translation>
    </message>
    <message id="ServiceItem_Server">
        <source>Server:</source>
        <translation>Serveur :</translation>
    </message>
    <message id="ServiceItem_Server_Port">
        <source>Server Port:</source>
        <translation>Port du serveur :</translation>
    </message>
    <message id="ServiceItem_TLS">
        <source>TLS</source>
        <translation>TLS</translation>
    </message>
    <message id="ServiceItem_TLS_Mode">
        <source>TLS Mode:</source>
        <translation>Mode TLS :</translation>
    </message>
    <message id="ServiceItemBase_Client_Certificates">
        <source>Client Certificates (CA)</source>
        <translation>Certificats clients (CA)</translation>
    </message>
    <message id="ServiceItemBase_Server_Certificates">
        <source>Server Certificates</source>
        <translation>Certificats du serveur</translation>
    </message>
    <message id="ServiceMqtt_Accepted_Senders">
        <source>Accepted senders</source>
        <translation>Émetteurs acceptés</translation>
    </message>
    <message id="ServiceMqtt_Broker">
        <source>Broker:</source>
        <translation>Broker :</translation>
    </message>
    <message id="ServiceMqtt_Clean_Session">
        <source>Clean Session</source>
        <translation>Session vierge</translation>
    </message>
    <message id="ServiceMqtt_Client_ID">
        <source>Client ID:</source>
        <translation>ID client :</translation>
    </message>
    <message id="ServiceMqtt_Command_Topic">
        <source>Command Topic:</source>
        <translation>Topic des commandes :</translation>
    </message>
    <message id="ServiceMqtt_HelpDesc">
        <source>MQTT client for publishing production data and events to an MQTT broker. Supports TLS/mTLS encryption for secure communication.</source>
        <translation>Client MQTT qui publie les données et les événements de production vers un broker MQTT. Il prend en charge le chiffrement TLS/mTLS pour des échanges sécurisés.</translation>
    </message>
    <message id="ServiceMqtt_Keep_Alive">
        <source>Keep Alive (s):</source>
        <translation>Maintien de connexion (s) :</translation>
    </message>
    <message id="ServiceMqtt_Login">
        <source>Login:</source>
        <translation>Identifiant :</translation>
    </message>
    <message id="ServiceMqtt_Password">
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message id="ServiceMqtt_Response_Topic">
        <source>Response Topic:</source>
        <translation>Topic des réponses :</translation>
    </message>
    <message id="ServiceMqtt_Root_Topic">
        <source>Root Topic:</source>
        <translation>Topic racine :</translation>
    </message>
    <message id="ServiceMqtt_Root_Topic_Placeholder">
        <source>e.g. HALVO_CORVEL or FACTORY/{{PROD_LINE_NAME}}</source>
        <translation>par ex. HALVO_CORVEL ou USINE/{{PROD_LINE_NAME}}</translation>
    </message>
    <message id="ServiceMqtt_Title">
        <source>MQTT Client Configuration</source>
        <translation>Configuration du client MQTT</translation>
    </message>
    <message id="ServiceMqtt_Username">
        <source>Username:</source>
        <translation>Nom d&apos;utilisateur :</translation>
    </message>
    <message id="ServiceSyslog_HelpDesc">
        <source>Syslog client for sending system logs and production events to a remote syslog server. Supports UDP, TCP, and TLS encryption.</source>
        <translation>Client syslog qui envoie les journaux du système et les événements de production à un serveur syslog distant. Il prend en charge UDP, TCP et le chiffrement TLS.</translation>
    </message>
    <message id="ServiceSyslog_Title">
        <source>Syslog Client Configuration</source>
        <translation>Configuration du client syslog</translation>
    </message>
    <message id="SetFileDestinationPopup_File_already_exists_replace_it">
        <source>File already exists, replace it ?</source>
        <translation>Le fichier existe déjà, le remplacer ?</translation>
    </message>
    <message id="SetFileDestinationPopup_Select_path_and_destination_filename">
        <source>Select path and destination filename</source>
        <translation>Choisissez le chemin et le nom du fichier de destination</translation>
    </message>
    <message id="StepEditionView_Bit_Id">
        <source>Bit Id</source>
        <translation>ID de l&apos;embout</translation>
    </message>
    <message id="StepEditionView_Input_Name">
        <source>Input Name</source>
        <translation>Nom de l&apos;entrée</translation>
    </message>
    <message id="StepEditionView_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="StepEditionView_Output_Name">
        <source>Output Name</source>
        <translation>Nom de la sortie</translation>
    </message>
    <message id="StepEditionView_Program">
        <source>Program</source>
        <translation>Programme</translation>
    </message>
    <message id="StepEditionView_State">
        <source>State</source>
        <translation>État</translation>
    </message>
    <message id="StepEditionView_Step">
        <source>Step</source>
        <translation>Étape</translation>
    </message>
    <message id="SubOutStepParameter_Step_destination">
        <source>Step destination</source>
        <translation>Étape de destination</translation>
    </message>
    <message id="SwitchActionCreationPopup_Condition">
        <source>Condition</source>
        <translation>Condition</translation>
    </message>
    <message id="SwitchActionCreationPopup_Error__condition_is_not_selected">
        <source>Error: condition is not selected</source>
        <translation>Erreur : aucune condition n&apos;est choisie</translation>
    </message>
    <message id="SwitchActionCreationPopup_Error__number__a__is_empty">
        <source>Error: number &apos;a&apos; is empty</source>
        <translation>Erreur : le nombre « a » est vide</translation>
    </message>
    <message id="SwitchActionCreationPopup_Error__number__b__is_empty">
        <source>Error: number &apos;b&apos; is empty</source>
        <translation>Erreur : le nombre « b » est vide</translation>
    </message>
    <message id="SwitchActionCreationPopup_Error__operator_is_empty">
        <source>Error: operator is empty</source>
        <translation>Erreur : l&apos;opérateur est vide</translation>
    </message>
    <message id="SwitchActionCreationPopup_Error__step_destination_is_empty">
        <source>Error: step destination is empty</source>
        <translation>Erreur : l&apos;étape de destination est vide</translation>
    </message>
    <message id="SwitchActionCreationPopup_Error__value_is_empty">
        <source>Error: value is empty</source>
        <translation>Erreur : la valeur est vide</translation>
    </message>
    <message id="SwitchActionCreationPopup_Number__a_">
        <source>Number &apos;a&apos;</source>
        <translation>Nombre « a »</translation>
    </message>
    <message id="SwitchActionCreationPopup_Number__b_">
        <source>Number &apos;b&apos;</source>
        <translation>Nombre « b »</translation>
    </message>
    <message id="SwitchActionCreationPopup_Operator">
        <source>Operator</source>
        <translation>Opérateur</translation>
    </message>
    <message id="SwitchActionCreationPopup_Step_destination">
        <source>Step destination</source>
        <translation>Étape de destination</translation>
    </message>
    <message id="SwitchActionCreationPopup_Value">
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message id="SwitchActionsList_lower_limit___value___upper_limit">
        <source>lower limit &lt; value &lt; upper limit</source>
        <translation>limite inférieure &lt; valeur &lt; limite supérieure</translation>
    </message>
    <message id="SwitchActionsList_Operator">
        <source>Operator</source>
        <translation>Opérateur</translation>
    </message>
    <message id="SwitchActionsList_State_destination">
        <source>State destination</source>
        <translation>Destination selon l&apos;état</translation>
    </message>
    <message id="SwitchActionsList_Step_destination">
        <source>Step destination</source>
        <translation>Étape de destination</translation>
    </message>
    <message id="SwitchActionsList_Value">
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message id="SwitchActionsList_Value_1">
        <source>Value 1</source>
        <translation>Valeur 1</translation>
    </message>
    <message id="SwitchActionsList_Value_2">
        <source>Value 2</source>
        <translation>Valeur 2</translation>
    </message>
    <message id="SwitchActionsList_value___lower_limit">
        <source>value &lt; lower limit</source>
        <translation>valeur &lt; limite inférieure</translation>
    </message>
    <message id="SwitchActionsList_value___upper_limit">
        <source>value &gt; upper limit</source>
        <translation>valeur &gt; limite supérieure</translation>
    </message>
    <message id="SwitchStepParameter_Condition_type_">
        <source>Condition type:</source>
        <translation>Type de condition :</translation>
    </message>
    <message id="SwitchStepParameter_Source_variable">
        <source>Source variable</source>
        <translation>Variable source</translation>
    </message>
    <message id="SyncErrorsPopup_acknowledge_all">
        <source>Acknowledge all</source>
        <translation>Tout acquitter</translation>
    </message>
    <message id="SyncErrorsPopup_acknowledge_tooltip">
        <source>Acknowledge that the file is missing</source>
        <translation>Acquitter l&apos;absence du fichier</translation>
    </message>
    <message id="SyncErrorsPopup_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="SyncErrorsPopup_confirm_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="SyncErrorsPopup_confirm_delete_all___1_">
        <source>Delete the local copies of the %1 file(s) missing on the remote side?</source>
        <translation>Supprimer les copies locales des %1 fichier(s) absents côté distant ?</translation>
    </message>
    <message id="SyncErrorsPopup_confirm_delete_all_ok">
        <source>Delete all</source>
        <translation>Tout supprimer</translation>
    </message>
    <message id="SyncErrorsPopup_confirm_delete_ok">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="SyncErrorsPopup_confirm_delete_one___1_">
        <source>Delete the local copy of the file &apos;%1&apos;?</source>
        <translation>Supprimer la copie locale du fichier &apos;%1&apos; ?</translation>
    </message>
    <message id="SyncErrorsPopup_delete_all">
        <source>Delete all</source>
        <translation>Tout supprimer</translation>
    </message>
    <message id="SyncErrorsPopup_delete_tooltip">
        <source>Delete the local copy (to the recycle bin)</source>
        <translation>Supprimer la copie locale (corbeille)</translation>
    </message>
    <message id="SyncErrorsPopup_no_error">
        <source>No file in error.</source>
        <translation>Aucun fichier en erreur.</translation>
    </message>
    <message id="SyncErrorsPopup_resync_all">
        <source>Synchronise all again</source>
        <translation>Tout resynchroniser</translation>
    </message>
    <message id="SyncErrorsPopup_resync_tooltip">
        <source>Synchronise the file again</source>
        <translation>Resynchroniser le fichier</translation>
    </message>
    <message id="SyncErrorsPopup_title___1_">
        <source>Files in synchronisation error (%1)</source>
        <translation>Fichiers en erreur de synchronisation (%1)</translation>
    </message>
    <message id="System_ERROR_Python_script_data_file_has_not_been_found">
        <source>ERROR: the launch script was not found</source>
        <translation>ERREUR : le script de lancement est introuvable</translation>
    </message>
    <message id="System_ERROR_Python_script_execution_failed">
        <source>ERROR: the launch script failed</source>
        <translation>ERREUR : le script de lancement a échoué</translation>
    </message>
    <message id="System_ERROR_Python_script_returned_an_empty_string">
        <source>ERROR: the launch script returned nothing</source>
        <translation>ERREUR : le script de lancement n&apos;a rien renvoyé</translation>
    </message>
    <message id="System_ERROR_Python_script_returned_data_does_not_contain_sequenceId">
        <source>ERROR: the launch script&apos;s answer holds no sequence ID</source>
        <translation>ERREUR : la réponse du script de lancement ne contient pas d&apos;ID de séquence</translation>
    </message>
    <message id="System_ERROR_Python_script_returned_incorrect_data_format">
        <source>ERROR: the launch script&apos;s answer is not in the expected format</source>
        <translation>ERREUR : la réponse du script de lancement n&apos;a pas le format attendu</translation>
    </message>
    <message id="TcpClient_Connection_Failed">
        <source>Connection to %1%2:%3 failed: %4</source>
        <translation>Échec de la connexion à %1%2:%3 : %4</translation>
    </message>
    <message id="TcpClient_mTLS_Config_Error">
        <source>The client certificate cannot be used: %1</source>
        <translation>Le certificat client ne peut pas être utilisé : %1</translation>
    </message>
    <message id="TcpClient_mTLS_P12_Missing">
        <source>Mutual TLS needs a client certificate (PKCS#12 file): none is set</source>
        <translation>Le TLS mutuel exige un certificat client (fichier PKCS#12) : aucun n&apos;est défini</translation>
    </message>
    <message id="TcpClient_mTLS_Rejected">
        <source>%1%2:%3 refused the station&apos;s client certificate</source>
        <translation>%1%2:%3 a refusé le certificat client du poste</translation>
    </message>
    <message id="TcpClient_mTLS_Validated">
        <source> (client certificate accepted)</source>
        <translation> (certificat client accepté)</translation>
    </message>
    <message id="TcpClient_TCP_Success">
        <source>TCP connection to %1%2:%3 succeeded</source>
        <translation>Connexion TCP à %1%2:%3 réussie</translation>
    </message>
    <message id="TcpClient_TLS_Cert_Failed">
        <source>The certificate of %1%2:%3 failed verification:
%4</source>
        <translation>La vérification du certificat de %1%2:%3 a échoué :
%4</translation>
    </message>
    <message id="TcpClient_TLS_Config_Error">
        <source>The TLS settings cannot be built: check the certificates</source>
        <translation>Les paramètres TLS ne peuvent pas être construits : vérifiez les certificats</translation>
    </message>
    <message id="TcpClient_TLS_Connection_Failed">
        <source>TLS connection to %1%2:%3 failed: %4</source>
        <translation>Échec de la connexion TLS à %1%2:%3 : %4</translation>
    </message>
    <message id="TcpClient_TLS_Success">
        <source>TLS connection to %1%2:%3 succeeded</source>
        <translation>Connexion TLS à %1%2:%3 réussie</translation>
    </message>
    <message id="TcpServer_Cannot_Listen">
        <source>Cannot listen on %1 %2: %3</source>
        <translation>Impossible d&apos;écouter sur le %1 %2 : %3</translation>
    </message>
    <message id="TcpServer_Port_Available">
        <source>%1 %2 is free</source>
        <translation>%1 %2 est libre</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Angle">
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Angle_control">
        <source>Angle control</source>
        <translation>Contrôle de l&apos;angle&#xa0;</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Angle_control_degrees">
        <source>Angle control (°)</source>
        <translation>Contrôle de l&apos;angle (°)</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Axis_X">
        <source>X</source>
        <translation>X</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Axis_Y">
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Axis_Z">
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Chose_tolerance_volume">
        <source>Chose tolerance volume</source>
        <translation>Choisir le volume de tolérance</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_ConeFrustum">
        <source>Cone frustum</source>
        <translation>Tronc de cône</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Cylinder">
        <source>Cylinder</source>
        <translation>Cylindre</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_DirectionVector">
        <source>Direction vector</source>
        <translation>Vecteur de direction</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Sphere">
        <source>Sphere</source>
        <translation>Sphère</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Tolerance_B">
        <source>B</source>
        <translation>B</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Tolerance_H">
        <source>H</source>
        <translation>H</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Tolerance_R">
        <source>R</source>
        <translation>R</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Tolerance_R1">
        <source>R1</source>
        <translation>R1</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Tolerance_R2">
        <source>R2</source>
        <translation>R2</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Vector_X">
        <source>Vx</source>
        <translation>Vx</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Vector_Y">
        <source>Vy</source>
        <translation>Vy</translation>
    </message>
    <message id="TighteningActionPopupCameraPositionPage_Vector_Z">
        <source>Vz</source>
        <translation>Vz</translation>
    </message>
    <message id="TighteningActionPopupDataPage_bit_ID">
        <source>bit ID</source>
        <translation>ID de l&apos;embout&#xa0;</translation>
    </message>
    <message id="TighteningActionPopupDataPage_Bit_ID">
        <source>Bit ID</source>
        <translation>ID de l&apos;embout</translation>
    </message>
    <message id="TighteningActionPopupDataPage_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="TighteningActionPopupDataPage_program_number">
        <source>program number</source>
        <translation>numéro de programme&#xa0;</translation>
    </message>
    <message id="TighteningActionPopupDataPage_Program_number">
        <source>Program number</source>
        <translation>Numéro de programme</translation>
    </message>
    <message id="TighteningActionPopupDataPage_Retries_allowed">
        <source>Retries allowed</source>
        <translation>Tentatives autorisées</translation>
    </message>
    <message id="TighteningActionPopupDataPage_Retry_program">
        <source>Retry program</source>
        <translation>Programme de reprise</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Axis_1">
        <source>Axis 1</source>
        <translation>Axe 1</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Axis_2">
        <source>Axis 2</source>
        <translation>Axe 2</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Axis_3">
        <source>Axis 3</source>
        <translation>Axe 3</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Axis_4">
        <source>Axis 4</source>
        <translation>Axe 4</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Delete_position">
        <source>Delete position</source>
        <translation>Supprimer la position</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Position">
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Position_set">
        <source>Position set</source>
        <translation>Position enregistrée</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Record_tolerances_while_setting_position">
        <source>Record tolerances while setting position</source>
        <translation>Enregistrer les tolérances en réglant la position</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Set_position">
        <source>Set position</source>
        <translation>Régler la position</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Set_position_of_the_screw_with_positioning_system">
        <source>Set position of the screw with positioning system</source>
        <translation>Régler la position de la vis avec le système de positionnement</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Stop_recording_tolerance">
        <source>Stop recording tolerance</source>
        <translation>Arrêter l&apos;enregistrement des tolérances</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Tolerances">
        <source>Tolerances</source>
        <translation>Tolérances</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_Tolerances_mm">
        <source>Tolerances (mm)</source>
        <translation>Tolérances (mm)</translation>
    </message>
    <message id="TighteningActionPopupPositionPage_tool_not_connected">
        <source>The tool is not connected</source>
        <translation>L&apos;outil n&apos;est pas connecté</translation>
    </message>
    <message id="TighteningActionPopupTargetPage_Apply_size_and_color_to_all_targets">
        <source>Apply size and color to all targets</source>
        <translation>Appliquer la taille et la couleur à toutes les cibles</translation>
    </message>
    <message id="TighteningActionPopupTargetPage_Color">
        <source>Color</source>
        <translation>Couleur&#xa0;</translation>
    </message>
    <message id="TighteningActionPopupTargetPage_Preview">
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message id="TighteningActionPopupTargetPage_Set_target_point">
        <source>Set target point</source>
        <translation>Placer le point cible</translation>
    </message>
    <message id="TighteningActionPopupTargetPage_Size">
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message id="TighteningDataActionsList_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="TighteningDataActionsList_Tightening_parameters">
        <source>Tightening parameters</source>
        <translation>Paramètres de vissage</translation>
    </message>
    <message id="TighteningDataActionsList_Value">
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message id="TighteningStepParameters_Bit_Socket_Tray">
        <source>Bit Socket Tray</source>
        <translation>Plateau d&apos;embouts</translation>
    </message>
    <message id="TighteningStepParameters_Continue_on_NOK">
        <source>Continue on NOK</source>
        <translation>Continuer si NOK</translation>
    </message>
    <message id="TighteningStepParameters_Fastening">
        <source>Fastening</source>
        <translation>Serrage</translation>
    </message>
    <message id="TighteningStepParameters_Loosening">
        <source>Loosening</source>
        <translation>Desserrage</translation>
    </message>
    <message id="TighteningStepParameters_Not_sequential">
        <source>Not sequential</source>
        <translation>Non séquentiel</translation>
    </message>
    <message id="TighteningStepParameters_Positioning">
        <source>Positioning</source>
        <translation>Positionnement</translation>
    </message>
    <message id="TighteningStepParameters_Sequence_type_">
        <source>Sequence type:</source>
        <translation>Type de séquence :</translation>
    </message>
    <message id="TighteningStepParameters_Sequential">
        <source>Sequential</source>
        <translation>Séquentiel</translation>
    </message>
    <message id="TighteningStepParameters_Tool">
        <source>Tool</source>
        <translation>Outil</translation>
    </message>
    <message id="TighteningStepParameters_Tool_direction_">
        <source>Tool direction:</source>
        <translation>Sens de l&apos;outil :</translation>
    </message>
    <message id="TilesPage_Clone">
        <source>Clone</source>
        <translation>Cloner</translation>
    </message>
    <message id="TilesPage_Create_new_profile">
        <source>Create new profile</source>
        <translation>Créer un profil</translation>
    </message>
    <message id="TilesPage_Edit_profile">
        <source>Edit profile</source>
        <translation>Modifier le profil</translation>
    </message>
    <message id="TilesPage_Export">
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message id="TilesPage_Import">
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message id="TilesPage_Job_manager">
        <source>Sequence manager</source>
        <translation>Gestionnaire de séquences</translation>
    </message>
    <message id="TilesPage_Maintenance">
        <source>Maintenance</source>
        <translation>Maintenance</translation>
    </message>
    <message id="TilesPage_Operation">
        <source>Operation</source>
        <translation>Production</translation>
    </message>
    <message id="TilesPage_Report_printing_done">
        <source>The report has been printed</source>
        <translation>Le rapport a été imprimé</translation>
    </message>
    <message id="TilesPage_Results">
        <source>Results</source>
        <translation>Résultats</translation>
    </message>
    <message id="TilesPage_Rework">
        <source>Rework</source>
        <translation>Retouche</translation>
    </message>
    <message id="TilesPage_workstations">
        <source>Workstations</source>
        <translation>Profils de poste</translation>
    </message>
    <message id="ToolBackupStepParameters_Backup_failed">
        <source>The backup failed</source>
        <translation>La sauvegarde a échoué</translation>
    </message>
    <message id="ToolBackupStepParameters_Backup_file_not_copied">
        <source>The backup file could not be taken into the sequence</source>
        <translation>Le fichier de sauvegarde n&apos;a pas pu être intégré à la séquence&#xa0;</translation>
    </message>
    <message id="ToolBackupStepParameters_Backup_name">
        <source>Backup name</source>
        <translation>Nom de la sauvegarde</translation>
    </message>
    <message id="ToolBackupStepParameters_Download">
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message id="ToolBackupStepParameters_Download_Backup">
        <source>Download Backup</source>
        <translation>Télécharger la sauvegarde</translation>
    </message>
    <message id="ToolBackupStepParameters_From">
        <source>From</source>
        <translation>De</translation>
    </message>
    <message id="ToolBackupStepParameters_Get_Backup_File_Name">
        <source>Backup file name</source>
        <translation>Nom du fichier de sauvegarde</translation>
    </message>
    <message id="ToolBackupStepParameters_Get_Backup_Upload_programs">
        <source>Upload programs :</source>
        <translation>Programmes à envoyer :</translation>
    </message>
    <message id="ToolBackupStepParameters_is_disconnected">
        <source>is disconnected</source>
        <translation>est déconnecté</translation>
    </message>
    <message id="ToolBackupStepParameters_Load_controller_parameters">
        <source>Load controller parameters</source>
        <translation>Charger les paramètres du contrôleur</translation>
    </message>
    <message id="ToolBackupStepParameters_Loading">
        <source>Loading</source>
        <translation>Chargement</translation>
    </message>
    <message id="ToolBackupStepParameters_To">
        <source>To</source>
        <translation>À</translation>
    </message>
    <message id="ToolBackupStepParameters_Tool">
        <source>Tool</source>
        <translation>Outil</translation>
    </message>
    <message id="TopHeader_The_application_will_turn_off_in_few_seconds">
        <source>The station turns off when the countdown ends.</source>
        <translation>Le poste s&apos;éteint à la fin du compte à rebours.</translation>
    </message>
    <message id="TopHeader_Turn_off_now">
        <source>Turn off now</source>
        <translation>Éteindre maintenant</translation>
    </message>
    <message id="UdpSocket_Binding_Failed">
        <source>%1UDP port %2 cannot be bound: %3</source>
        <translation>%1le port UDP %2 ne peut pas être ouvert : %3</translation>
    </message>
    <message id="UdpSocket_Configured_Auto_Port">
        <source>%1UDP port %2 chosen by the system can be bound</source>
        <translation>%1le port UDP %2 choisi par le système peut être ouvert</translation>
    </message>
    <message id="UdpSocket_Configured_Port">
        <source>%1UDP port %3 can be bound on %2</source>
        <translation>%1le port UDP %3 peut être ouvert sur %2</translation>
    </message>
    <message id="UiDatePicker_Calendar">
        <source>Calendar</source>
        <translation>Calendrier</translation>
    </message>
    <message id="UiFileSelector_Clear">
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message id="UiFileSelector_Err_cannot select external media file">
        <source>Cannot select external media file</source>
        <translation>Impossible de choisir le fichier média externe</translation>
    </message>
    <message id="UiFileSelector_Err_external_file_slected_in_local_only">
        <source>Selected external file in local file selection mode</source>
        <translation>Fichier externe choisi alors que seuls les fichiers locaux sont acceptés</translation>
    </message>
    <message id="UiFileSelector_Err_local_file_slected_in_external_only">
        <source>Selected local file in external file selection mode</source>
        <translation>Fichier local choisi alors que seuls les fichiers externes sont acceptés</translation>
    </message>
    <message id="UiFileSelector_Filename">
        <source>File name</source>
        <translation>Nom du fichier</translation>
    </message>
    <message id="UiFileSelector_Select_from_file_system">
        <source>Select from file system</source>
        <translation>Choisir dans le système de fichiers</translation>
    </message>
    <message id="UiMediaSection_Add_media">
        <source>Add media</source>
        <translation>Ajouter un média</translation>
    </message>
    <message id="UiMediaSection_Instructions">
        <source>Instructions</source>
        <translation>Consignes</translation>
    </message>
    <message id="UiMediaSection_Manage_media">
        <source>Manage media</source>
        <translation>Gérer les médias</translation>
    </message>
    <message id="UiMediaSection_Repeat">
        <source>Repeat</source>
        <translation>Répéter</translation>
    </message>
    <message id="UiMediaSection_Segment">
        <source>Segment</source>
        <translation>Segment</translation>
    </message>
    <message id="UiMediaSelector_Import_external_PDF_page">
        <source>Import external PDF page</source>
        <translation>Importer une page de PDF externe</translation>
    </message>
    <message id="UiMediaSelector_Media_filename">
        <source>Media: filename</source>
        <translation>Média : nom du fichier</translation>
    </message>
    <message id="UiMediaSelector_Select_external_file">
        <source>Select external file</source>
        <translation>Choisir un fichier externe</translation>
    </message>
    <message id="UiMediaTemplateSelector_Add_the_action_media_panel">
        <source>Add the action media panel</source>
        <translation>Ajouter le panneau des médias d&apos;action</translation>
    </message>
    <message id="UiMediaTemplateSelector_Add_the_floating_instructions_panel">
        <source>Add the floating instructions panel</source>
        <translation>Ajouter le panneau flottant des consignes</translation>
    </message>
    <message id="UiMediaTemplateSelector_Delete_the_selected_floating_panel">
        <source>Delete the selected floating panel</source>
        <translation>Supprimer le panneau flottant choisi</translation>
    </message>
    <message id="UiMediaTemplateSelector_floating_panels">
        <source>floating panels</source>
        <translation>panneaux flottants</translation>
    </message>
    <message id="UiMediaTemplateSelector_frame_template">
        <source>frame template</source>
        <translation>modèle de cadre</translation>
    </message>
    <message id="UiMediaTemplateSelector_Horizontal">
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message id="UiMediaTemplateSelector_Separator">
        <source>Separator</source>
        <translation>Séparateur</translation>
    </message>
    <message id="UiMediaTemplateSelector_Separators">
        <source>Separators</source>
        <translation>Séparateurs</translation>
    </message>
    <message id="UiMediaTemplateSelector_Vertical">
        <source>Vertical</source>
        <translation>Vertical</translation>
    </message>
    <message id="UiPageNavigator_Go_to_first_page">
        <source>First page</source>
        <translation>Première page</translation>
    </message>
    <message id="UiPageNavigator_Go_to_last_page">
        <source>Last page</source>
        <translation>Dernière page</translation>
    </message>
    <message id="UiPageNavigator_Go_to_next_page">
        <source>Next page</source>
        <translation>Page suivante</translation>
    </message>
    <message id="UiPageNavigator_Go_to_previous_page">
        <source>Previous page</source>
        <translation>Page précédente</translation>
    </message>
    <message id="UiPdfSelector_Import_PDF_page">
        <source>Import PDF page</source>
        <translation>Importer une page de PDF</translation>
    </message>
    <message id="UiPopupMessage_Exit_sequence">
        <source>Exit the sequence</source>
        <translation>Quitter la séquence</translation>
    </message>
    <message id="UiSaveInVariableItem_Add">
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message id="UiSaveInVariableItem_Save_in_variable">
        <source>Save in variable</source>
        <translation>Enregistrer dans la variable</translation>
    </message>
    <message id="UiSpinBox_Decrease">
        <source>Decrease</source>
        <translation>Diminuer</translation>
    </message>
    <message id="UiSpinBox_Increase">
        <source>Increase</source>
        <translation>Augmenter</translation>
    </message>
    <message id="UiStringsListView_Add">
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message id="UiStringsListView_Delete">
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message id="UiStringsListView_Edit">
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message id="UiTextInput_Insert_a_variable">
        <source>Insert a variable</source>
        <translation>Insérer une variable</translation>
    </message>
    <message id="UiTimePicker_Configure">
        <source>Set the time</source>
        <translation>Régler l&apos;heure</translation>
    </message>
    <message id="UiValidityDateSelector_Configure">
        <source>Configure</source>
        <translation>Configurer</translation>
    </message>
    <message id="UiValidityDateSelector_Permanent_validity">
        <source>Permanent validity</source>
        <translation>Validité permanente</translation>
    </message>
    <message id="UpdateLogsPopup__1_lines">
        <source>%1 lines</source>
        <translation>%1 lignes</translation>
    </message>
    <message id="UpdateLogsPopup_Bigger_text">
        <source>Bigger text</source>
        <translation>Texte plus grand</translation>
    </message>
    <message id="UpdateLogsPopup_Close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="UpdateLogsPopup_Filter">
        <source>Filter</source>
        <translation>Filtrer</translation>
    </message>
    <message id="UpdateLogsPopup_Log_file">
        <source>Log file</source>
        <translation>Fichier journal</translation>
    </message>
    <message id="UpdateLogsPopup_No_update_log_available">
        <source>No update log available</source>
        <translation>Aucun journal de mise à jour disponible</translation>
    </message>
    <message id="UpdateLogsPopup_Smaller_text">
        <source>Smaller text</source>
        <translation>Texte plus petit</translation>
    </message>
    <message id="UpdateLogsPopup_Update_logs">
        <source>Update logs</source>
        <translation>Journaux de mise à jour</translation>
    </message>
    <message id="UpdateLogsPopup_Wrap">
        <source>Wrap lines</source>
        <translation>Renvoi à la ligne</translation>
    </message>
    <message id="usb_device_configuration_Bluetooth_Device">
        <source>Bluetooth device</source>
        <translation>Équipement Bluetooth</translation>
    </message>
    <message id="usb_device_configuration_Device_not_set">
        <source>Device not set</source>
        <translation>Équipement non défini</translation>
    </message>
    <message id="usb_device_configuration_Device_set">
        <source>Device set</source>
        <translation>Équipement défini</translation>
    </message>
    <message id="usb_device_configuration_Device_successfully_set">
        <source>Device successfully set</source>
        <translation>Équipement défini avec succès</translation>
    </message>
    <message id="usb_device_configuration_if_the_device_is_already_connected">
        <source>If the device is already connected, unplug it and plug it again</source>
        <translation>Si l&apos;équipement est déjà branché, débranchez-le puis rebranchez-le</translation>
    </message>
    <message id="usb_device_configuration_Please_connect_the_USB_device">
        <source>Please connect the USB device</source>
        <translation>Branchez l&apos;équipement USB</translation>
    </message>
    <message id="usb_device_configuration_Serial number">
        <source>Serial number</source>
        <translation>Numéro de série&#xa0;</translation>
    </message>
    <message id="usb_device_configuration_set_usb_device">
        <source>Set USB device</source>
        <translation>Définir l&apos;équipement USB</translation>
    </message>
    <message id="User__1___2__already_used">
        <source>%1 &quot;%2&quot; is already used</source>
        <translation>%1 « %2 » est déjà utilisé</translation>
    </message>
    <message id="User__1_must_be_set">
        <source>%1 must be set</source>
        <translation>%1 doit être renseigné</translation>
    </message>
    <message id="User_Badge">
        <source>Badge</source>
        <translation>Badge</translation>
    </message>
    <message id="User_Group">
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message id="User_Id">
        <source>Id</source>
        <translation>ID</translation>
    </message>
    <message id="User_ID_number">
        <source>ID number</source>
        <translation>Numéro d&apos;identification</translation>
    </message>
    <message id="User_Invalid_date">
        <source>Invalid date</source>
        <translation>Date invalide</translation>
    </message>
    <message id="User_Name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="User_Permanent">
        <source>Permanent</source>
        <translation>Permanente</translation>
    </message>
    <message id="User_Role">
        <source>Role</source>
        <translation>Rôle</translation>
    </message>
    <message id="User_Unknown_data_key__1">
        <source>Unknown data key: %1</source>
        <translation>Clé de donnée inconnue : %1</translation>
    </message>
    <message id="User_Validity">
        <source>Validity</source>
        <translation>Validité</translation>
    </message>
    <message id="UserInputActionPopup_Add___Edit_condition">
        <source>Add / Edit condition</source>
        <translation>Ajouter / modifier une condition</translation>
    </message>
    <message id="UserInputActionPopup_Expression">
        <source>Expression</source>
        <translation>Expression</translation>
    </message>
    <message id="UserInputActionPopup_Match_found">
        <source>Match found</source>
        <translation>Correspondance trouvée</translation>
    </message>
    <message id="UserInputActionPopup_No_match">
        <source>No match</source>
        <translation>Aucune correspondance</translation>
    </message>
    <message id="UserInputActionPopup_Test">
        <source>Test</source>
        <translation>Tester</translation>
    </message>
    <message id="UserInputActionPopup_Test_condition_">
        <source>Test condition:</source>
        <translation>Tester la condition :</translation>
    </message>
    <message id="UserInputActionPopup_Testing_string">
        <source>Testing string</source>
        <translation>Chaîne de test</translation>
    </message>
    <message id="UserInputActionPopup_Validator">
        <source>Validator</source>
        <translation>Validateur</translation>
    </message>
    <message id="UserInputActionsList_Condition">
        <source>Condition</source>
        <translation>Condition</translation>
    </message>
    <message id="UserInputActionsList_Conditions">
        <source>Conditions</source>
        <translation>Conditions</translation>
    </message>
    <message id="UserInputActionsList_Parameter">
        <source>Parameter</source>
        <translation>Paramètre</translation>
    </message>
    <message id="UserInputPanel_Enter_a_value">
        <source>Enter a value</source>
        <translation>Saisissez une valeur</translation>
    </message>
    <message id="UserInputStepParameters_Alphanumeric">
        <source>Alphanumeric</source>
        <translation>Alphanumérique</translation>
    </message>
    <message id="UserInputStepParameters_AND">
        <source>AND</source>
        <translation>ET</translation>
    </message>
    <message id="UserInputStepParameters_Condition">
        <source>Condition</source>
        <translation>Condition</translation>
    </message>
    <message id="UserInputStepParameters_Contains">
        <source>Contains</source>
        <translation>Contient</translation>
    </message>
    <message id="UserInputStepParameters_Ends_with">
        <source>Ends with</source>
        <translation>Se termine par</translation>
    </message>
    <message id="UserInputStepParameters_Equals_to">
        <source>Equals to</source>
        <translation>Égal à</translation>
    </message>
    <message id="UserInputStepParameters_Error_message">
        <source>Error message</source>
        <translation>Message d&apos;erreur</translation>
    </message>
    <message id="UserInputStepParameters_Invalid_input">
        <source>Invalid input</source>
        <translation>Saisie invalide</translation>
    </message>
    <message id="UserInputStepParameters_Mask">
        <source>Mask</source>
        <translation>Masque</translation>
    </message>
    <message id="UserInputStepParameters_None">
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message id="UserInputStepParameters_Number__a_">
        <source>Number &apos;a&apos;</source>
        <translation>Nombre « a »</translation>
    </message>
    <message id="UserInputStepParameters_Number__b_">
        <source>Number &apos;b&apos;</source>
        <translation>Nombre « b »</translation>
    </message>
    <message id="UserInputStepParameters_Numeric">
        <source>Numeric</source>
        <translation>Numérique</translation>
    </message>
    <message id="UserInputStepParameters_OR">
        <source>OR</source>
        <translation>OU</translation>
    </message>
    <message id="UserInputStepParameters_RegEx">
        <source>RegEx</source>
        <translation>RegEx</translation>
    </message>
    <message id="UserInputStepParameters_Starts_with">
        <source>Starts with</source>
        <translation>Commence par</translation>
    </message>
    <message id="UserInputStepParameters_Validator">
        <source>Validator</source>
        <translation>Validateur</translation>
    </message>
    <message id="ValidationButton_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="WindowsShareManager_Detecting_server_for_mount_point__1">
        <source>Looking for the server of %1...</source>
        <translation>Recherche du serveur de %1...</translation>
    </message>
    <message id="WindowsShareManager_Error_with_mount_point__1___2">
        <source>Error with %1: %2</source>
        <translation>Erreur avec %1 : %2</translation>
    </message>
    <message id="WindowsShareManager_Mount_point__1___Error__2_occurred">
        <source>%1: error %2</source>
        <translation>%1 : erreur %2</translation>
    </message>
    <message id="WindowsShareManager_Mount_point__1___Permanent_error__2">
        <source>%1: permanent error %2</source>
        <translation>%1 : erreur permanente %2</translation>
    </message>
    <message id="WindowsShareManager_Mount_point__1_mounted">
        <source>%1 mounted</source>
        <translation>%1 monté</translation>
    </message>
    <message id="WindowsShareManager_Mount_point__1_unmounted">
        <source>%1 unmounted</source>
        <translation>%1 démonté</translation>
    </message>
    <message id="WindowsShareManager_Mounting_mount_point__1">
        <source>Mounting %1...</source>
        <translation>Montage de %1...</translation>
    </message>
    <message id="WindowsShareManager_Retrying_mount_for_mount_point__1">
        <source>Mounting %1 again...</source>
        <translation>Nouveau montage de %1...</translation>
    </message>
    <message id="WindowsShareManager_Unmounting_mount_point__1">
        <source>Unmounting %1...</source>
        <translation>Démontage de %1...</translation>
    </message>
    <message id="WorkplaceProfileBar_no_workstation_selected">
        <source>No workstation selected</source>
        <translation>Aucun profil de poste choisi</translation>
    </message>
    <message id="ServiceItemBase_Notice_Plain">
        <source>This service runs without TLS: anyone on the network can use it.</source>
        <translation>Ce service fonctionne sans TLS : n&apos;importe qui sur le réseau peut l&apos;utiliser.</translation>
    </message>
    <message id="ServiceItemBase_Notice_Built_In">
        <source>This service runs on the built-in certificates, which every copy of the program carries: any copy of the program can use it. Make this station&apos;s own certificates on the page of the API server.</source>
        <translation>Ce service fonctionne avec les certificats intégrés, que porte chaque copie du programme : toute copie du programme peut l&apos;utiliser. Créez les certificats propres à ce poste sur la page du serveur API.</translation>
    </message>
    <message id="ServiceMqtt_Senders_Note">
        <source>The sender of a command (its &quot;sender_id&quot;) is what its publisher writes. Only the broker&apos;s own access control authenticates senders: give the station a user name and password or a client certificate of its own on the broker, and let only the plant&apos;s systems publish on the command topic (broker ACLs).</source>
        <translation>L&apos;émetteur d&apos;une commande (son « sender_id ») est ce qu&apos;écrit celui qui la publie. Seul le contrôle d&apos;accès du broker authentifie les émetteurs : donnez au poste un nom d&apos;utilisateur et un mot de passe ou un certificat client qui lui soient propres sur le broker, et ne laissez que les systèmes de l&apos;usine publier sur le topic de commande (ACL du broker).</translation>
    </message>
    <message id="ServiceStationCertificates_Title">
        <source>This station&apos;s own certificates</source>
        <translation>Certificats propres à ce poste</translation>
    </message>
    <message id="ServiceStationCertificates_Own">
        <source>The station runs on certificates of its own: its CA, which no other station has, signed its certificate. Its services let in only clients that this CA signed, or the CA of a station listed on the page of the API client.</source>
        <translation>Le poste fonctionne avec ses propres certificats : sa CA, qu&apos;aucun autre poste ne possède, a signé son certificat. Ses services n&apos;acceptent que les clients signés par cette CA, ou par la CA d&apos;un poste inscrit sur la page du client API.</translation>
    </message>
    <message id="ServiceStationCertificates_Help">
        <source>&quot;Export the client package&quot; writes the station&apos;s CA (station-ca.crt) and its client package (client.p12, under the password below) into the export folder, for editors and plant clients. &quot;Make own certificates&quot; makes a new CA and new certificates first: the services present them at once, and clients of the former CA are refused from then on.</source>
        <translation>« Exporter le paquet client » écrit la CA du poste (station-ca.crt) et son paquet client (client.p12, protégé par le mot de passe ci-dessous) dans le dossier d&apos;export, pour les éditeurs et les clients de l&apos;usine. « Créer ses propres certificats » crée d&apos;abord une nouvelle CA et de nouveaux certificats : les services les présentent aussitôt, et les clients de l&apos;ancienne CA sont refusés dès lors.</translation>
    </message>
    <message id="ServiceStationCertificates_Export_Folder">
        <source>Export folder:</source>
        <translation>Dossier d&apos;export :</translation>
    </message>
    <message id="ServiceStationCertificates_Export_Password">
        <source>Password of the client package:</source>
        <translation>Mot de passe du paquet client :</translation>
    </message>
    <message id="ServiceStationCertificates_Make">
        <source>Make own certificates</source>
        <translation>Créer les certificats propres</translation>
    </message>
    <message id="ServiceStationCertificates_Made">
        <source>Done: the services present the new certificates from now on, and clients of the former CA are refused. Give the editors and plant clients the files of the export folder.</source>
        <translation>Terminé : les services présentent désormais les nouveaux certificats, et les clients de l&apos;ancienne CA sont refusés. Donnez aux éditeurs et aux clients de l&apos;usine les fichiers du dossier d&apos;export.</translation>
    </message>
    <message id="ServiceStationCertificates_Folder_Unwritable">
        <source>The export folder cannot be written.</source>
        <translation>Le dossier d&apos;export n&apos;est pas accessible en écriture.</translation>
    </message>
    <message id="ServiceStationCertificates_Password_Too_Short">
        <source>The password needs at least 8 characters.</source>
        <translation>Le mot de passe doit compter au moins 8 caractères.</translation>
    </message>
    <message id="ServiceStationCertificates_Not_Made">
        <source>The certificates could not be made.</source>
        <translation>Les certificats n&apos;ont pas pu être créés.</translation>
    </message>
    <message id="ServiceStationCertificates_Not_Installed">
        <source>The certificates could not be installed.</source>
        <translation>Les certificats n&apos;ont pas pu être installés.</translation>
    </message>
    <message id="PrinterDialog_Printer_not_saved">
        <source>The printer could not be saved: it was changed or removed in the meantime</source>
        <translation>L&apos;imprimante n&apos;a pas pu être enregistrée : elle a été modifiée ou supprimée entre-temps</translation>
    </message>
    <message id="ProfilesEdition_Connecting">
        <source>Connecting...</source>
        <translation>Connexion...</translation>
    </message>
    <message id="SequenceEditor_Job_Name_no_spaces">
        <source>A sequence name has no spaces. It holds letters, digits and $ % # + - only, and is kept in lower case.</source>
        <translation>Pas d&apos;espace dans un nom de séquence : lettres, chiffres et $ % # + - seulement, gardé en minuscules.</translation>
    </message>
    <message id="SequenceEditor_Job_Name_refused_character">
        <source>&quot;%1&quot; cannot be in a sequence name. It holds letters, digits and $ % # + - only, and is kept in lower case.</source>
        <translation>« %1 » ne peut pas figurer dans un nom de séquence : lettres, chiffres et $ % # + - seulement, gardé en minuscules.</translation>
    </message>
    <message id="SequenceEditor_Job_Name_rule">
        <source>Letters, digits and $ % # + - only, kept in lower case.</source>
        <translation>Lettres, chiffres et $ % # + - seulement, gardés en minuscules.</translation>
    </message>
    <message id="ProductionPage_Rework_ended_OK">
        <source>%1: the rework ended OK</source>
        <translation>%1 : la retouche s&apos;est terminée OK</translation>
    </message>
    <message id="ProductionPage_Run_ended_OK">
        <source>%1: the run ended OK</source>
        <translation>%1 : le cycle s&apos;est terminé OK</translation>
    </message>
    <message id="ProductionPage_Rework_ended_not_OK">
        <source>%1: the rework ended not OK</source>
        <translation>%1 : la retouche s&apos;est terminée NOK</translation>
    </message>
    <message id="ProdFailureNotice_Action_failed">
        <source>%1 failed: the run waits until it is done again or skipped.</source>
        <translation>%1 a échoué : le cycle attend qu&apos;elle soit refaite ou passée.</translation>
    </message>
    <message id="ProdFailureNotice_Rework_or_skip">
        <source>Rework it with the step&apos;s rework button, or skip it.</source>
        <translation>Retouchez-la avec le bouton de retouche de l&apos;étape, ou passez-la.</translation>
    </message>
    <message id="ProdFailureNotice_Rework">
        <source>Rework it with the step&apos;s rework button.</source>
        <translation>Retouchez-la avec le bouton de retouche de l&apos;étape.</translation>
    </message>
    <message id="ProdFailureNotice_Skip_or_call">
        <source>Skip it, or ask a person with the rework right to log in and rework it.</source>
        <translation>Passez-la, ou demandez à une personne ayant le droit de retouche de se connecter pour la retoucher.</translation>
    </message>
    <message id="ProdFailureNotice_Call">
        <source>Ask a person with the rework right to log in and rework it.</source>
        <translation>Demandez à une personne ayant le droit de retouche de se connecter pour la retoucher.</translation>
    </message>
    <message id="ProdFailureNotice_Choose_the_action">
        <source>Choose in the list of actions the one to do again.</source>
        <translation>Choisissez dans la liste des actions celle à refaire.</translation>
    </message>
    <message id="ProdFailureNotice_Button_ends_the_rework">
        <source>The step&apos;s button ends the rework.</source>
        <translation>Le bouton de l&apos;étape termine la retouche.</translation>
    </message>
    <message id="ProdFailureNotice_Log_in">
        <source>Log in</source>
        <translation>Se connecter</translation>
    </message>
    <message id="TopHeader_Quit_the_program">
        <source>Quit the program</source>
        <translation>Quitter le programme</translation>
    </message>
    <message id="ProductionPage_Rework_stopped_for_user">
        <source>%1: the rework is stopped, %2 may not run products. Log in with the rework right to do it again.</source>
        <translation>%1 : la retouche est arrêtée, %2 n&apos;a pas le droit de produire. Connectez-vous avec le droit de retouche pour la refaire.</translation>
    </message>
    <message id="ProductionPage_Run_stopped_for_user">
        <source>%1: the run is stopped, %2 may not run products. The run is kept: someone with the right to continue takes it up by entering %1 again.</source>
        <translation>%1 : le cycle est arrêté, %2 n&apos;a pas le droit de produire. Le cycle est gardé : une personne ayant le droit de reprise le reprend en saisissant de nouveau %1.</translation>
    </message>
    <message id="maintenance_panel_No_status_configured">
        <source>No status is shown: the configuration of this controller marks none of its registers for this page (&quot;information&quot;).</source>
        <translation>Aucun état n&apos;est affiché : la configuration de ce contrôleur ne désigne aucun de ses registres pour cette page (« information »).</translation>
    </message>
    <message id="ReportModels_Folder_not_answering__1">
        <source>The reports folder %1 does not answer: the share it lies on may be out of reach. Reports made meanwhile are kept on the station.</source>
        <translation>Le dossier des rapports %1 ne répond pas : le partage où il se trouve est peut-être hors d&apos;atteinte. Les rapports faits entre-temps sont gardés sur le poste.</translation>
    </message>
    <message id="PopupFolderSelect_Looking">
        <source>Looking at the folder…</source>
        <translation>Consultation du dossier…</translation>
    </message>
    <message id="PopupFolderSelect_Folder_does_not_answer">
        <source>This folder does not answer: check its drive or its network, then open it again</source>
        <translation>Ce dossier ne répond pas : vérifiez son support ou son réseau, puis ouvrez-le à nouveau</translation>
    </message>
    <message id="DPdfDocument_Cannot_read_file__1">
        <source>The file &quot;%1&quot; cannot be read</source>
        <translation>Le fichier « %1 » ne peut pas être lu</translation>
    </message>
    <message id="DPdfDocument_Folder_does_not_answer__1">
        <source>The folder of &quot;%1&quot; does not answer</source>
        <translation>Le dossier de « %1 » ne répond pas</translation>
    </message>
    <message id="TopologyGraph_Un_named_parameter">
        <source>Un-named parameter</source>
        <translation>Paramètre sans nom</translation>
    </message>
    <message id="ConfigurationNetwork_No_connected_interface">
        <source>No connected network interface was found. Connect the station to the network and refresh.</source>
        <translation>Aucune interface réseau connectée n&apos;a été trouvée. Reliez le poste au réseau puis actualisez.</translation>
    </message>
    <message id="RightPaneProductsList_Nothing_selected">
        <source>Touch the station to add a device to it, or an element of the drawing to see its settings.</source>
        <translation>Touchez le poste pour lui ajouter un équipement, ou un élément du dessin pour voir ses paramètres.</translation>
    </message>
    <message id="SelectReportPanel_Date">
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message id="EditSequencePanel_Version">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SequenceMissing">
        <source>Sequence not found</source>
        <translation>Séquence introuvable</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SerialNotAvailable">
        <source>Serial number format is invalid</source>
        <translation>Le format du numéro de série n&apos;est pas valide</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SequenceAlreadyStarted">
        <source>This serial number is already in use with a pending sequence</source>
        <translation>Ce numéro de série est déjà utilisé par une séquence en attente</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SequenceFinished">
        <source>This serial number has already been used and completed</source>
        <translation>Ce numéro de série a déjà été utilisé et terminé</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_ToolNotAvailable">
        <source>One or more required tools are not available</source>
        <translation>Un ou plusieurs outils nécessaires ne sont pas disponibles</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_ToolExpired">
        <source>One or more tool validity dates have expired</source>
        <translation>La date de validité d&apos;un ou plusieurs outils a expiré</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_JobNotPending">
        <source>No pending sequence found for this serial number</source>
        <translation>Aucune séquence en attente pour ce numéro de série</translation>
    </message>
    <message id="SelectSequencePanel_LaunchError_SerialNumberMissing">
        <source>Serial number is required</source>
        <translation>Le numéro de série est obligatoire</translation>
    </message>
    <message id="DPythonScript_Read_error_from_Python_process">
        <source>The output of the Python script could not be read</source>
        <translation>La sortie du script Python n&apos;a pas pu être lue</translation>
    </message>
    <message id="DPythonScript_Write_error_to_Python_process">
        <source>The input of the Python script could not be written</source>
        <translation>L&apos;entrée du script Python n&apos;a pas pu être écrite</translation>
    </message>
    <message id="DPythonScript_Unknown_Python_process_error">
        <source>The Python script failed with an unknown error</source>
        <translation>Le script Python a échoué sur une erreur inconnue</translation>
    </message>
    <message id="ServiceItemBase_Server_address_needed">
        <source>Without a server address the service cannot connect: it is saved disabled until it has one.</source>
        <translation>Sans adresse de serveur, le service ne peut pas se connecter : il est enregistré désactivé tant qu&apos;il n&apos;en a pas.</translation>
    </message>
    <message id="BeServiceBase_Saved_disabled_without_address">
        <source>Without a server address the service cannot connect: it was saved disabled.</source>
        <translation>Sans adresse de serveur, le service ne peut pas se connecter : il a été enregistré désactivé.</translation>
    </message>
    <message id="RunVerdictBanner_Close">
        <source>Close the verdict</source>
        <translation>Fermer le verdict</translation>
    </message>
    <message id="RunVerdict_Rework_ended_OK">
        <source>%1: the rework ended OK</source>
        <translation>%1&#xa0;: la retouche s&apos;est terminée OK</translation>
    </message>
    <message id="RunVerdict_Run_ended_OK">
        <source>%1: the run ended OK</source>
        <translation>%1&#xa0;: le cycle s&apos;est terminé OK</translation>
    </message>
    <message id="RunVerdict_Rework_ended_NOK">
        <source>%1: the rework ended not OK</source>
        <translation>%1&#xa0;: la retouche s&apos;est terminée NOK</translation>
    </message>
    <message id="RunVerdict_Run_ended_NOK">
        <source>%1: the run ended not OK</source>
        <translation>%1&#xa0;: le cycle s&apos;est terminé NOK</translation>
    </message>
    <message id="RunVerdict_Rework_stopped">
        <source>%1: the rework was stopped before its end</source>
        <translation>%1&#xa0;: la retouche a été arrêtée avant sa fin</translation>
    </message>
    <message id="RunVerdict_Run_stopped">
        <source>%1: the run was stopped before its end</source>
        <translation>%1&#xa0;: le cycle a été arrêté avant sa fin</translation>
    </message>
    <message id="RunVerdict_Last_result">
        <source>Last result, %1: %2</source>
        <translation>Dernier résultat, %1&#xa0;: %2</translation>
    </message>
    <message id="RunVerdict_Skipped">
        <source>Skipped: %1</source>
        <translation>Passés&#xa0;: %1</translation>
    </message>
    <message id="StationDefault_Default_line">
        <source>Default line</source>
        <translation>Ligne par défaut</translation>
    </message>
    <message id="StationDefault_Part_missing">
        <source>Part missing</source>
        <translation>Pièce manquante</translation>
    </message>
    <message id="StationDefault_Defective_thread">
        <source>Defective thread</source>
        <translation>Filetage défectueux</translation>
    </message>
    <message id="StationDefault_Manually_done">
        <source>Manually done</source>
        <translation>Fait à la main</translation>
    </message>
    <message id="StationDefault_Other">
        <source>Other</source>
        <translation>Autre</translation>
    </message>
    <message id="StationDefault_Workplace_Proto_1">
        <source>Workplace Proto 1</source>
        <translation>Espace de travail Proto 1</translation>
    </message>
    <message id="StationDefault_I_O">
        <source>I/O</source>
        <translation>E/S</translation>
    </message>
    <message id="StationDefault_Halvo_Corvel_I_O">
        <source>Halvo Corvel I/O</source>
        <translation>E/S Halvo Corvel</translation>
    </message>
    <message id="StationDemo_Sequence_name">
        <source>Demo bracket</source>
        <translation>Équerre de démo</translation>
    </message>
    <message id="StationDemo_Drawing_caption">
        <source>Demo bracket: tighten 1, then 2</source>
        <translation>Équerre de démo : visser 1, puis 2</translation>
    </message>
    <message id="StationDemo_Step_name">
        <source>Fasten the bracket</source>
        <translation>Fixer l&apos;équerre</translation>
    </message>
    <message id="StationDemo_Screw_name">
        <source>Screw %1</source>
        <translation>Vis %1</translation>
    </message>
    <message id="StationDemo_Step_instructions">
        <source>Hold the bracket on the plate, then tighten screw 1 (left) and screw 2 (right).</source>
        <translation>Tenez l&apos;équerre sur la plaque, puis vissez la vis 1 (à gauche) et la vis 2 (à droite).</translation>
    </message>
    <message id="StationDemo_Channel_program_selection">
        <source>Program selection</source>
        <translation>Choix du programme</translation>
    </message>
    <message id="StationDemo_Channel_tool_lock">
        <source>Tool lock</source>
        <translation>Verrouillage de l&apos;outil</translation>
    </message>
    <message id="StationDemo_Channel_direction_change">
        <source>Direction change</source>
        <translation>Changement de sens</translation>
    </message>
    <message id="StationDemo_Channel_direction">
        <source>Direction</source>
        <translation>Sens</translation>
    </message>
    <message id="StationDemo_Channel_screen_lock">
        <source>Screen lock</source>
        <translation>Verrouillage de l&apos;écran</translation>
    </message>
    <message id="StationDemo_Channel_motor_running">
        <source>Motor running</source>
        <translation>Moteur en marche</translation>
    </message>
    <message id="StationDemo_Channel_current_program">
        <source>Current program</source>
        <translation>Programme en cours</translation>
    </message>
    <message id="StationDemo_Channel_programs">
        <source>Programs</source>
        <translation>Programmes</translation>
    </message>
    <message id="StationDemo_Channel_tightening_results">
        <source>Tightening results</source>
        <translation>Résultats de vissage</translation>
    </message>
    <message id="StationDemo_Channel_program_data_layout">
        <source>Program data layout</source>
        <translation>Disposition des données de programme</translation>
    </message>
    <message id="StationDemo_Channel_tightening_results_layout">
        <source>Tightening results layout</source>
        <translation>Disposition des résultats de vissage</translation>
    </message>
    <message id="StationDemo_Field_first_register">
        <source>First register</source>
        <translation>Premier registre</translation>
    </message>
    <message id="StationDemo_Field_number_of_registers">
        <source>Number of registers</source>
        <translation>Nombre de registres</translation>
    </message>
    <message id="StationDemo_Field_read_from">
        <source>Read from</source>
        <translation>Lu depuis</translation>
    </message>
    <message id="StationDemo_Field_written_with">
        <source>Written with</source>
        <translation>Écrit par</translation>
    </message>
    <message id="StationDemo_Field_status">
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message id="StationDemo_Field_shown_on">
        <source>Shown on</source>
        <translation>Affiché sur</translation>
    </message>
    <message id="StationDemo_Station_name">
        <source>Demo station</source>
        <translation>Poste de démo</translation>
    </message>
    <message id="StationDemo_Line_name">
        <source>Demo line</source>
        <translation>Ligne de démo</translation>
    </message>
    <message id="StationDemo_Company_address">
        <source>Demo assembly workshop</source>
        <translation>Atelier d&apos;assemblage de démo</translation>
    </message>
    <message id="StationDemo_Report_footer">
        <source>Demo station: simulated controller, not a production record</source>
        <translation>Poste de démo : contrôleur simulé, pas un enregistrement de production</translation>
    </message>
    <message id="StationDemo_Operators_group">
        <source>Operators</source>
        <translation>Opérateurs</translation>
    </message>
    <message id="StationDemo_Administrators_group">
        <source>Administrators</source>
        <translation>Administrateurs</translation>
    </message>
    <message id="StationDemo_Operator_name">
        <source>Demo operator</source>
        <translation>Opérateur de démo</translation>
    </message>
    <message id="StationDemo_Parameter_host">
        <source>Host</source>
        <translation>Hôte</translation>
    </message>
    <message id="StationDemo_Parameter_port">
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message id="StationDemo_Parameter_serial_number">
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message id="StationDemo_Parameter_name">
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message id="StationDemo_Device_name">
        <source>Quendo controller</source>
        <translation>Contrôleur Quendo</translation>
    </message>
    <message id="Workspace_trying_to_connect">
        <source>trying to connect</source>
        <translation>tentative de connexion</translation>
    </message>
    <message id="OpDevice_the_controller_does_not_hold_program__1">
        <source>the controller does not hold program %1</source>
        <translation>le contrôleur ne dispose pas du programme %1</translation>
    </message>
    <message id="OpDevice_the_controller_refused_to_list_its_programs">
        <source>the controller refused to list its programs</source>
        <translation>le contrôleur a refusé de lister ses programmes</translation>
    </message>
    <message id="OpDevice_the_controller_refused_program__1__error__2_">
        <source>the controller refused program %1 (error %2)</source>
        <translation>le contrôleur a refusé le programme %1 (erreur %2)</translation>
    </message>
    <message id="OpDevice_not_available_from_this_controller">
        <source>not available from this controller</source>
        <translation>non disponible sur ce contrôleur</translation>
    </message>
    <message id="OpDevice_the_controller_s_answer_could_not_be_read">
        <source>the controller&apos;s answer could not be read</source>
        <translation>la réponse du contrôleur n&apos;a pas pu être lue</translation>
    </message>
    <message id="OpTool_torque_low">
        <source>torque low</source>
        <translation>couple bas</translation>
    </message>
    <message id="OpTool_torque_high">
        <source>torque high</source>
        <translation>couple haut</translation>
    </message>
    <message id="OpTool_angle_low">
        <source>angle low</source>
        <translation>angle bas</translation>
    </message>
    <message id="OpTool_angle_high">
        <source>angle high</source>
        <translation>angle haut</translation>
    </message>
    <message id="OpTool_The_controller_s_answer_could_not_be_read">
        <source>The controller&apos;s answer could not be read</source>
        <translation>La réponse du contrôleur n&apos;a pas pu être lue</translation>
    </message>
    <message id="DCmdEventListen_Spindle__1___2">
        <source>Spindle %1: %2</source>
        <translation>Broche %1 : %2</translation>
    </message>
    <message id="Application_Configuration_No_Good_Version">
        <source>%1 could not be read: it is kept as %2. It has no good version: the station uses its default.</source>
        <translation>%1 n&apos;a pas pu être lu : il est conservé sous le nom %2. Il n&apos;en existe aucune version valide : le poste utilise sa configuration par défaut.</translation>
    </message>
    <message id="Application_Configuration_Missing_Restored">
        <source>%1 was missing: its last good version, saved %2, is used.</source>
        <translation>%1 était absent : sa dernière version valide, enregistrée le %2, est utilisée.</translation>
    </message>
    <message id="Application_Configuration_Restored">
        <source>%1 could not be read: it is kept as %2, and its last good version, saved %3, is used.</source>
        <translation>%1 n&apos;a pas pu être lu : il est conservé sous le nom %2, et sa dernière version valide, enregistrée le %3, est utilisée.</translation>
    </message>
    <message id="Application_Api_Server_Cannot_Listen">
        <source>The API server cannot listen on port %1 (%2); it tries again every %3 s.</source>
        <translation>Le serveur API ne peut pas écouter sur le port %1 (%2) ; il réessaie toutes les %3 s.</translation>
    </message>
    <message id="FeatureCode_Wait_before_login">
        <source>Too many refused logins: the next one is tried in %1 s</source>
        <translation>Trop de connexions refusées : la prochaine sera essayée dans %1 s</translation>
    </message>
    <message id="ServiceApiClient_Station_Authorities_Note">
        <source>The CAs of the other stations this one exchanges with (their station-ca.crt): this station then accepts them as the servers it calls and as the clients that call it. Each station adds the other&apos;s CA.</source>
        <translation>Les CA des autres postes avec lesquels celui-ci échange (leur station-ca.crt) : ce poste les accepte alors comme serveurs qu&apos;il appelle et comme clients qui l&apos;appellent. Chaque poste ajoute la CA de l&apos;autre.</translation>
    </message>
    <message id="ServiceApiServer_Serves_Nothing">
        <source>The API server serves nothing: %1</source>
        <translation>Le serveur API ne sert rien : %1</translation>
    </message>
    <message id="ServiceApiServer_Serves_Plain">
        <source>The API server serves without TLS.</source>
        <translation>Le serveur API sert sans TLS.</translation>
    </message>
    <message id="ServiceApiServer_Serves">
        <source>The API server presents the certificate of %1, issued by %2, for %3, valid until %4.</source>
        <translation>Le serveur API présente le certificat de %1, émis par %2, pour %3, valable jusqu&apos;au %4.</translation>
    </message>
    <message id="ServiceApiServer_Served_Fingerprint">
        <source>SHA-256 fingerprint: %1</source>
        <translation>Empreinte SHA-256 : %1</translation>
    </message>
    <message id="ServiceApiServer_Renewal">
        <source>This certificate is the station&apos;s own: the station renews it itself under its CA 60 days before it ends, and when it lacks a name the station is reached by (a plant adds further names in the station&apos;s communication settings, see the README).</source>
        <translation>Ce certificat est celui du poste : le poste le renouvelle lui-même sous sa CA 60 jours avant son échéance, et quand il lui manque un nom par lequel on joint le poste (un site ajoute d&apos;autres noms dans les réglages de communication du poste, voir le README).</translation>
    </message>
    <message id="ServiceItemBase_Notice_No_Material">
        <source>This service would run on the station&apos;s own certificates, and the station has none: it serves nothing. See the page of the API server.</source>
        <translation>Ce service fonctionnerait avec les propres certificats du poste, et le poste n&apos;en a aucun : il ne sert rien. Voir la page du serveur API.</translation>
    </message>
    <message id="ServiceItem_P12_No_Password">
        <source>A package without a password counts as none: give its password.</source>
        <translation>Un paquet sans mot de passe ne compte pas : indiquez son mot de passe.</translation>
    </message>
    <message id="ServiceItem_P12_Password_Kept">
        <source>The password is kept scrambled; one written in clear into the service&apos;s file is refused (see &quot;Secrets by file&quot; in the README).</source>
        <translation>Le mot de passe est conservé brouillé ; un mot de passe écrit en clair dans le fichier du service est refusé (voir « Secrets by file » dans le README).</translation>
    </message>
    <message id="ServiceStationCertificates_Editor_Title">
        <source>This editor&apos;s certificate</source>
        <translation>Le certificat de cet éditeur</translation>
    </message>
    <message id="ServiceStationCertificates_None">
        <source>There is no TLS material: %1</source>
        <translation>Aucun matériel TLS : %1</translation>
    </message>
    <message id="ServiceStationCertificates_Installed">
        <source>The station runs on the certificates installed for it (a plant&apos;s CA, or a station&apos;s client package).</source>
        <translation>Le poste fonctionne avec les certificats installés pour lui (la CA d&apos;une usine, ou le paquet client d&apos;un poste).</translation>
    </message>
    <message id="ServiceStationCertificates_Export">
        <source>Export the client package</source>
        <translation>Exporter le paquet client</translation>
    </message>
    <message id="ServiceStationCertificates_Import_Package">
        <source>Client package of a station (client.p12)</source>
        <translation>Paquet client d&apos;un poste (client.p12)</translation>
    </message>
    <message id="ServiceStationCertificates_Import_Authority">
        <source>That station&apos;s CA (station-ca.crt)</source>
        <translation>La CA de ce poste (station-ca.crt)</translation>
    </message>
    <message id="ServiceStationCertificates_Import">
        <source>Import the client package</source>
        <translation>Importer le paquet client</translation>
    </message>
    <message id="ServiceStationCertificates_Exported">
        <source>The station&apos;s CA and its client package are in the export folder.</source>
        <translation>La CA du poste et son paquet client sont dans le dossier d&apos;export.</translation>
    </message>
    <message id="ServiceStationCertificates_Imported">
        <source>The station&apos;s client package is this editor&apos;s certificate from now on.</source>
        <translation>Le paquet client du poste est désormais le certificat de cet éditeur.</translation>
    </message>
    <message id="Application_Service_Certificates">
        <source>Certificates</source>
        <translation>Certificats</translation>
    </message>
    <message id="Application_No_Tls_Material">
        <source>The station has no TLS material, its API serves nothing: %1</source>
        <translation>Le poste n&apos;a aucun matériel TLS, son API ne sert rien : %1</translation>
    </message>
    <message id="Application_Editor_Without_Package">
        <source>This editor has no client package of a station: import the one a station exported on the page of the API client.</source>
        <translation>Cet éditeur n&apos;a le paquet client d&apos;aucun poste : importez celui qu&apos;un poste a exporté sur la page du client API.</translation>
    </message>
    <message id="Application_Service_Api_Server">
        <source>API server</source>
        <translation>Serveur API</translation>
    </message>
    <message id="Application_Api_Server_Serves_Nothing">
        <source>The API server serves nothing: %1</source>
        <translation>Le serveur API ne sert rien : %1</translation>
    </message>
    <message id="BeApiServer_test_unusable_settings">
        <source>The API server cannot serve on these settings: %1</source>
        <translation>Le serveur API ne peut pas servir avec ces réglages : %1</translation>
    </message>
    <message id="MaintenanceWorkspace_No_panel">
        <source>This element has no maintenance panel.</source>
        <translation>Cet élément n&apos;a pas de panneau de maintenance.</translation>
    </message>
    <message id="MaintenanceWorkspace_Choose_an_element">
        <source>Choose a device or a tool in the drawing: its maintenance panel shows here.</source>
        <translation>Choisissez un équipement ou un outil dans le dessin : son panneau de maintenance s&apos;affiche ici.</translation>
    </message>
    <message id="ServiceItemBase_Notice_No_Package">
        <source>This editor has no client package of a station: it reaches no station over TLS until it imports one, below.</source>
        <translation>Cet éditeur n&apos;a le paquet client d&apos;aucun poste : il ne joint aucun poste en TLS tant qu&apos;il n&apos;en importe pas un, ci-dessous.</translation>
    </message>
    <message id="ServiceStationCertificates_Editor_None">
        <source>This editor has no client package of a station yet: import the one a station exported, below.</source>
        <translation>Cet éditeur n&apos;a pas encore le paquet client d&apos;un poste : importez celui qu&apos;un poste a exporté, ci-dessous.</translation>
    </message>
    <message id="LabelPrintStep_label_waiting_at_printer_because">
        <source>The label is waiting at printer %1: %2</source>
        <translation>L&apos;étiquette est en attente sur l&apos;imprimante %1 : %2</translation>
    </message>
    <message id="CertificateManager_No_material">
        <source>The station has no TLS material: %1</source>
        <translation>Le poste n&apos;a aucun matériel TLS : %1</translation>
    </message>
    <message id="CertificateManager_Password_in_clear">
        <source>The password of the package %1 is not in its scrambled form in the service&apos;s file: a password is never kept in clear; type it on the service page</source>
        <translation>Le mot de passe du paquet %1 n&apos;est pas sous sa forme brouillée dans le fichier du service : un mot de passe n&apos;est jamais gardé en clair ; saisissez-le sur la page du service</translation>
    </message>
    <message id="CertificateManager_Package_not_found">
        <source>The package %1 is not in %2</source>
        <translation>Le paquet %1 n&apos;est pas dans %2</translation>
    </message>
    <message id="CertificateManager_Package_does_not_open">
        <source>The package %1 does not open with its password (a wrong password, a damaged file, or a container of legacy algorithms)</source>
        <translation>Le paquet %1 ne s&apos;ouvre pas avec son mot de passe (un mot de passe erroné, un fichier abîmé ou un conteneur aux algorithmes anciens)</translation>
    </message>
    <message id="CertificateManager_No_server_package">
        <source>No PKCS#12 package is chosen for the server</source>
        <translation>Aucun paquet PKCS#12 n&apos;est choisi pour le serveur</translation>
    </message>
    <message id="CertificateManager_Package_without_password">
        <source>The package %1 has no password: a package without a pass phrase counts as none</source>
        <translation>Le paquet %1 n&apos;a pas de mot de passe : un paquet sans phrase secrète ne compte pas</translation>
    </message>
    <message id="CertificateManager_Service_folder">
        <source>the service&apos;s folder</source>
        <translation>le dossier du service</translation>
    </message>
    <message id="CertificateManager_No_client_authority">
        <source>No CA certificate of the clients is in %1: no client could be let in</source>
        <translation>Aucun certificat de CA des clients n&apos;est dans %1 : aucun client ne pourrait entrer</translation>
    </message>
    <message id="ConfigurationPrinter_file_printed">
        <source>The file %1 has been printed on printer %2</source>
        <translation>Le fichier %1 a été imprimé sur l&apos;imprimante %2</translation>
    </message>
    <message id="ConfigurationPrinter_file_not_printed">
        <source>The file %1 was not printed</source>
        <translation>Le fichier %1 n&apos;a pas été imprimé</translation>
    </message>
    <message id="ConfigurationPrinter_file_waiting">
        <source>The file %1 is waiting at printer %2</source>
        <translation>Le fichier %1 est en attente sur l&apos;imprimante %2</translation>
    </message>
    <message id="PDFGenerator_paper_copy_not_printed">
        <source>The paper copy of the report of %1 was not printed</source>
        <translation>La copie papier du rapport de %1 n&apos;a pas été imprimée</translation>
    </message>
    <message id="PDFGenerator_paper_copy_waiting">
        <source>The paper copy of the report of %1 is waiting at printer %2</source>
        <translation>La copie papier du rapport de %1 est en attente sur l&apos;imprimante %2</translation>
    </message>
</context>
</TS>
